import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import * as Icons from './Icons';

describe('getFileTypeIcon', () => {
  it.each([
    ['app.test.ts', Icons.TsIcon],
    ['View.TSX', Icons.TsxIcon],
    ['main.jsx', Icons.JsIcon],
    ['a.js', Icons.JsIcon],
    ['.json', Icons.JsonIcon],
    ['s.scss', Icons.CssIcon],
    ['x.sass', Icons.CssIcon],
    ['index.html', Icons.HtmlIcon],
    ['README.md', Icons.MdIcon],
    ['feed.xml', Icons.SvgIcon],
    ['makefile', Icons.FileIcon],
    ['ts', Icons.TsIcon],
    ['archive.tar.gz', Icons.FileIcon],
    ['trailing.', Icons.FileIcon],
  ])('%s', (name, icon) => {
    expect(Icons.getFileTypeIcon(name)).toBe(icon);
  });
});

describe('icons', () => {
  it('exports 57 names, the logo twice and the gear as the settings icon', () => {
    expect(Object.keys(Icons)).toHaveLength(57);
    expect(Icons.VelquorLogo).toBe(Icons.PelkinLogo);
    expect(Icons.GearIcon).toBe(Icons.SettingsIcon);
  });

  it('draws at the given size in a 24 box with the current colour', () => {
    const { container } = render(<Icons.AiIcon size={22} className="x" />);
    const svg = container.querySelector('svg')!;
    expect([svg.getAttribute('width'), svg.getAttribute('viewBox'), svg.getAttribute('stroke'), svg.getAttribute('class')]).toEqual([
      '22',
      '0 0 24 24',
      'currentColor',
      'x',
    ]);
  });

  it('gives each logo its own definition ids, all of them resolvable', () => {
    const { container } = render(
      <>
        <div style={{ display: 'none' }}>
          <Icons.PelkinLogo />
        </div>
        <Icons.PelkinLogo size={32} />
      </>,
    );
    const ids = [...container.querySelectorAll('[id]')].map((e) => e.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toHaveLength(8);
    const refs = [...container.querySelectorAll('[fill^="url("], [clip-path]')].map((e) =>
      (e.getAttribute('fill') ?? e.getAttribute('clip-path'))!.slice(5, -1),
    );
    expect(refs.every((ref) => ids.includes(ref))).toBe(true);
  });
});
