import { describe, expect, it } from 'vitest';
import type { SshHost } from '../../lib/native-records';
import {
  COLOR_PALETTE,
  genId,
  hostColor,
  initialValues,
  missingField,
  readPort,
  saveRecord,
  testRecord,
  withSavedHost,
  type FormValues,
} from './host-form';

const saved: SshHost = {
  id: 'ssh-1',
  name: 'web',
  host: '10.0.0.5',
  port: 2222,
  username: 'deploy',
  auth_type: 'password',
  password: 'held-secret',
  private_key_path: null,
  group: 'prod',
  color: '#30d158',
};

const filled = (change: Partial<FormValues> = {}): FormValues => ({
  ...initialValues(null),
  name: ' box ',
  host: ' 10.0.0.9 ',
  username: ' admin ',
  ...change,
});

describe('port field', () => {
  it.each([
    ['2222', 2222],
    ['', 22],
    ['0', 22],
    ['abc', 22],
    ['22.9', 22],
    ['70000', 70000],
  ])('the text %j holds %s', (text, port) => {
    expect(readPort(text)).toBe(port);
  });
});

describe('save validation', () => {
  it.each([
    ['all filled', {}, null],
    ['blank name', { name: '   ' }, '请填写设备名称'],
    ['blank address', { host: '\t' }, '请填写主机地址'],
    ['blank user name', { username: '' }, '请填写用户名'],
    ['port above 65535', { port: 70000 }, '端口须在 1 到 65535 之间'],
    ['negative port', { port: -1 }, '端口须在 1 到 65535 之间'],
    ['highest port', { port: 65535 }, null],
    ['all blank: the first field in the form', { name: '', host: '', username: '' }, '请填写设备名称'],
  ])('%s: %s', (_case, change, missing) => {
    expect(missingField(filled(change as Partial<FormValues>))).toBe(missing);
  });
});

describe('records sent by the form', () => {
  it('a new password host is trimmed, gets the new id and no key path or group', () => {
    expect(saveRecord(filled({ password: ' pw ' }), null, 'ssh-new')).toEqual({
      id: 'ssh-new',
      name: 'box',
      host: '10.0.0.9',
      port: 22,
      username: 'admin',
      auth_type: 'password',
      password: ' pw ',
      color: COLOR_PALETTE[0],
    });
  });

  it('a key host sends its key path and no password', () => {
    const record = saveRecord(filled({ authType: 'key', keyPath: '/k/id_ed25519', password: 'x' }), null, 'n');
    expect(record.private_key_path).toBe('/k/id_ed25519');
    expect('password' in record).toBe(false);
  });

  it('editing a password host without retyping keeps the held password', () => {
    const values = initialValues(saved);
    expect(values.password).toBe('');
    const record = saveRecord(values, saved, 'unused');
    expect(record).toMatchObject({ id: 'ssh-1', port: 2222, password: 'held-secret' });
    expect('group' in record).toBe(false);
    expect(saveRecord({ ...values, password: 'new' }, saved, 'unused').password).toBe('new');
  });

  it('a host restarted without a password sends an empty one', () => {
    const restarted = { ...saved, password: null };
    expect(saveRecord(initialValues(restarted), restarted, 'x').password).toBe('');
  });

  it('the test record is untrimmed, with the id "test" for a new host and the held password when editing', () => {
    expect(testRecord(filled(), null)).toMatchObject({ id: 'test', name: ' box ', host: ' 10.0.0.9 ', username: ' admin ' });
    expect(testRecord(initialValues(saved), saved)).toMatchObject({ id: 'ssh-1', password: 'held-secret' });
  });
});

describe('form values', () => {
  it('a new host starts on port 22 as root with password and the first colour', () => {
    expect(initialValues(null)).toEqual({
      name: '',
      host: '',
      port: 22,
      username: 'root',
      authType: 'password',
      password: '',
      keyPath: '',
      color: '#007AFF',
    });
  });

  it.each([
    ['#30d158', '#30d158'],
    ['#ABCDEF', '#ABCDEF'],
    ['red', '#007AFF'],
    ['#fff', '#007AFF'],
    ['#30d158"; x', '#007AFF'],
    [null, '#007AFF'],
    [undefined, '#007AFF'],
  ])('the colour %j draws as %s', (color, drawn) => {
    expect(hostColor(color)).toBe(drawn);
  });

  it('an auth type other than "key" edits as password', () => {
    expect(initialValues({ ...saved, auth_type: 'Key' }).authType).toBe('password');
    expect(initialValues({ ...saved, auth_type: 'key', private_key_path: '/k' })).toMatchObject({ authType: 'key', keyPath: '/k' });
  });
});

it('genId is "ssh-", the time and up to six base-36 characters', () => {
  expect(genId(1700000000000, 0.123456789)).toBe(`ssh-1700000000000-${(0.123456789).toString(36).substring(2, 8)}`);
  expect(genId()).toMatch(/^ssh-\d+-[0-9a-z]{0,6}$/);
});

it('a save replaces the entry with the same id in place, else appends', () => {
  const other = { ...saved, id: 'ssh-2', name: 'db' };
  const list = [saved, other];
  expect(withSavedHost(list, { ...saved, name: 'renamed' }).map((h) => h.name)).toEqual(['renamed', 'db']);
  expect(withSavedHost(list, { ...saved, id: 'ssh-3' }).map((h) => h.id)).toEqual(['ssh-1', 'ssh-2', 'ssh-3']);
});
