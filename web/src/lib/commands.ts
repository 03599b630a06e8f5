// Every native command the page calls, with its arguments and its result, so that `invoke` with a
// misspelt name or a wrong argument fails to compile. The records are typed once, in
// shell-records.ts and native-records.ts; the key lists below are compared with the program's own
// replies by a desktop test.
import type { HostStatus, LocalRequest, PipelineRequest, SshHost } from './native-records';
import type { AppInfo, FileFilter, LoginData } from './shell-records';

// `args` void: the command takes none.
export interface Commands {
  app_info: { args: void; result: AppInfo };
  transition_to_main: { args: { payload: LoginData }; result: null };
  is_main_window_active: { args: void; result: boolean };
  send_native_notification: { args: { title: string; body: string }; result: null };
  // The release record as JSON text.
  check_for_updates: { args: void; result: string };
  install_update: { args: void; result: null };

  // The engine's replies are `unknown` here: each is decoded where it enters, by its decoder in
  // native-records.ts.
  dh_health_check: { args: void; result: unknown };
  dh_start_engine: { args: void; result: unknown };
  dh_stop_engine: { args: void; result: unknown };
  dh_system_info: { args: void; result: unknown };
  dh_list_models: { args: void; result: unknown };
  dh_tts: { args: { text: string; voice: string }; result: unknown };
  dh_list_cloud_providers: { args: void; result: unknown };
  dh_list_script_styles: { args: void; result: unknown };
  dh_configure_cloud_provider: { args: { providerId: string; config: { api_key: string } }; result: unknown };
  dh_estimate_cost: { args: { providerId: string; modelName: string; durationSeconds: number }; result: unknown };
  dh_generate: { args: { request: LocalRequest }; result: unknown };
  dh_download_model: { args: { modelType: string }; result: unknown };
  dh_pipeline_run: { args: { request: PipelineRequest }; result: unknown };
  dh_pipeline_cancel: { args: { taskId: string }; result: unknown };

  // The SSH replies are `unknown` here too: the view decodes each where it enters (ssh/records.ts).
  ssh_list_hosts: { args: void; result: unknown };
  ssh_save_host: { args: { host: SshHost }; result: unknown };
  ssh_delete_host: { args: { hostId: string }; result: unknown };
  // The outcome as a sentence ("连接成功…" or the failure).
  ssh_test_connection: { args: { host: SshHost }; result: unknown };
  ssh_connect: { args: { host: SshHost }; result: unknown };
  ssh_disconnect: { args: { hostId: string }; result: unknown };
  // The command's output as text.
  ssh_exec: { args: { hostId: string; command: string }; result: unknown };
  ssh_system_info: { args: { hostId: string }; result: unknown };
  ssh_all_status: { args: void; result: unknown };

  // The shell's file dialog: one path, a list of paths, or null when cancelled.
  'plugin:dialog|open': {
    args: { options: { multiple: boolean; directory: boolean; filters: FileFilter[] } };
    result: string | string[] | null;
  };
}

export type CommandName = keyof Commands;
export type CommandResult<K extends CommandName> = Commands[K]['result'];
// The argument list of `invoke` after the name: nothing, or the one argument object.
export type CommandArgs<K extends CommandName> = Commands[K]['args'] extends void ? [] : [args: Commands[K]['args']];

// A list of the keys of T that compiles only when it names every one of them.
function keysOf<T>() {
  return <const K extends readonly (keyof T)[]>(
    keys: K,
    ..._complete: Exclude<keyof T, K[number]> extends never ? [] : [missing: Exclude<keyof T, K[number]>]
  ): K => keys;
}

export const RECORD_KEYS = {
  AppInfo: keysOf<AppInfo>()(['name', 'version', 'platform', 'is_desktop']),
  SshHost: keysOf<SshHost>()([
    'id',
    'name',
    'host',
    'port',
    'username',
    'auth_type',
    'password',
    'private_key_path',
    'group',
    'color',
  ]),
  HostStatus: keysOf<HostStatus>()(['id', 'connected', 'last_seen', 'last_error', 'system_info']),
};
