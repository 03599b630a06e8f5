// The avatars to run with: the presets and those the user added, and the one selected. An added
// avatar is a file path inside the desktop, an object address (also its thumbnail) in a browser.
import { useState } from 'react';
import { useObjectUrls } from '../../lib/object-urls';
import { PRESET_AVATARS } from './catalogue';
import { IMAGE_FILTER, chooseFile, fileNameOf, withoutSuffix } from './file-choice';
import type { Avatars, RunReport } from './studio-ports';
import type { Avatar } from './types';

export function useAvatars(report: RunReport): Avatars {
  const { log, notice } = report;
  const [list, setList] = useState<Avatar[]>(() => [...PRESET_AVATARS]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const localFiles = useObjectUrls();

  const add = (imagePath: string, fileName: string, thumbnail?: string) => {
    const added: Avatar = { id: `custom-${Date.now()}`, name: withoutSuffix(fileName), imagePath, thumbnail, isCustom: true };
    setList((avatars) => [...avatars, added]);
    setSelectedId(added.id);
  };

  const choose = async () => {
    const path = await chooseFile(IMAGE_FILTER, notice);
    if (!path) return;
    const fileName = fileNameOf(path, 'avatar');
    add(path, fileName);
    log(`已添加自定义形象: ${fileName}`);
  };

  const addFile = (file: File) => {
    const url = localFiles.make(file);
    add(url, fileNameOf(file.name, 'avatar'), url);
  };

  return {
    list,
    selectedId,
    selected: list.find((a) => a.id === selectedId) ?? null,
    select: setSelectedId,
    choose,
    addFile,
  };
}
