// Records the desktop shell owns and the page exchanges with it through its commands.

export type Platform = 'macos' | 'windows' | 'linux' | 'android' | 'ios' | 'unknown';

export interface AppInfo {
  name: string;
  version: string;
  platform: Platform;
  is_desktop: boolean;
}

export interface UpdateInfo {
  available: boolean;
  version?: string;
  current_version?: string;
  // May arrive as null, which counts as absent.
  date?: string | null;
  body?: string | null;
}

export interface LoginData {
  token: string;
  // The page sends its UserInfo; any JSON value travels.
  user: unknown;
}

// A file kind of the shell's open dialog.
export interface FileFilter {
  name: string;
  extensions: string[];
}
