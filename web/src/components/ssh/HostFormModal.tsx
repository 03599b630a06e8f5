import { useState } from 'react';
import { commandReply } from '../../lib/command-reply';
import { text } from '../../lib/decode';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { SshHost } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { CheckIcon, CloseIcon, ZapIcon } from '../icons/Icons';
import { COLOR_PALETTE, genId, initialValues, missingField, readPort, saveRecord, testRecord, type FormValues } from './host-form';

interface HostFormModalProps {
  host: SshHost | null;
  // Resolves with the failure's text, or null once saved.
  onSave(host: SshHost): Promise<string | null>;
  onClose(): void;
}

type TextKey = 'name' | 'host' | 'username' | 'password' | 'keyPath';

interface TestResult {
  text: string;
  ok: boolean;
}

export function HostFormModal({ host, onSave, onClose }: HostFormModalProps) {
  const [values, setValues] = useState<FormValues>(() => initialValues(host));
  const [testing, setTesting] = useState(false);
  const connectionTest = useNewestRequest();
  const [result, setResult] = useState<TestResult | null>(null);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const missing = missingField(values);
  const set = <K extends keyof FormValues>(key: K, value: FormValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  const textInput = (key: TextKey, placeholder: string, type = 'text') => (
    <input
      className="ssh-form-input"
      name={key}
      type={type}
      placeholder={placeholder}
      value={values[key]}
      onChange={(e) => set(key, e.target.value)}
    />
  );

  // One save at a time: each new host's record gets a new id, so a second click would add it twice.
  const save = async () => {
    if (missing !== null || saving) return;
    setSaving(true);
    setSaveError(null);
    const error = await onSave(saveRecord(values, host, genId()));
    // Saved: the form is gone.
    if (error === null) return;
    setSaving(false);
    setSaveError(error);
  };

  const test = async () => {
    setResult(null);
    setTesting(true);
    // Aborted when the form closes: its answer then goes nowhere.
    const signal = connectionTest.next();
    let outcome: string;
    try {
      outcome = await commandReply('ssh_test_connection', text, invoke('ssh_test_connection', { host: testRecord(values, host) }));
    } catch (error) {
      outcome = `失败: ${textOf(error)}`;
    }
    if (signal.aborted) return;
    setTesting(false);
    setResult({ text: outcome, ok: outcome.includes('成功') });
  };

  return (
    <div className="ssh-modal-overlay" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="ssh-modal" role="dialog">
        <div className="ssh-modal__header">
          <h2 className="ssh-modal__title">{host ? '编辑设备' : '添加远程设备'}</h2>
          <button type="button" className="ssh-modal__close" aria-label="关闭" onClick={onClose}>
            <CloseIcon size={16} />
          </button>
        </div>
        <div className="ssh-modal__body">
          <label className="ssh-form-field">
            <span className="ssh-form-label">设备名称</span>
            {textInput('name', '我的服务器')}
          </label>
          <div className="ssh-form-field">
            <span className="ssh-form-label">标签颜色</span>
            <div className="ssh-color-swatches">
              {COLOR_PALETTE.map((color) => (
                <button
                  key={color}
                  type="button"
                  aria-label={color}
                  className={`ssh-color-swatch${values.color === color ? ' ssh-color-swatch--active' : ''}`}
                  style={{ background: color }}
                  onClick={() => set('color', color)}
                />
              ))}
            </div>
          </div>
          <div className="ssh-form-row">
            <label className="ssh-form-field">
              <span className="ssh-form-label">主机地址</span>
              {textInput('host', '192.168.1.100')}
            </label>
            <label className="ssh-form-field">
              <span className="ssh-form-label">端口</span>
              <input
                className="ssh-form-input"
                name="port"
                type="number"
                min={1}
                max={65535}
                value={values.port}
                onChange={(e) => set('port', readPort(e.target.value))}
              />
            </label>
          </div>
          <label className="ssh-form-field">
            <span className="ssh-form-label">用户名</span>
            {textInput('username', 'root')}
          </label>
          <div className="ssh-form-field">
            <span className="ssh-form-label">认证方式</span>
            <div className="ssh-auth-tabs">
              <button
                type="button"
                className={`ssh-auth-tab${values.authType === 'password' ? ' ssh-auth-tab--active' : ''}`}
                onClick={() => set('authType', 'password')}
              >
                密码
              </button>
              <button
                type="button"
                className={`ssh-auth-tab${values.authType === 'key' ? ' ssh-auth-tab--active' : ''}`}
                onClick={() => set('authType', 'key')}
              >
                密钥
              </button>
            </div>
            {values.authType === 'password' ? textInput('password', '输入密码', 'password') : textInput('keyPath', '~/.ssh/id_rsa')}
          </div>
          {result && <div className={`ssh-test-result ssh-test-result--${result.ok ? 'ok' : 'fail'}`}>{result.text}</div>}
          {saveError && (
            <div className="ssh-form-error" role="alert">
              {saveError}
            </div>
          )}
        </div>
        <div className="ssh-modal__footer">
          {missing && (
            <span className="ssh-form-hint" id="ssh-form-missing">
              {missing}
            </span>
          )}
          <button type="button" className="ssh-btn ssh-btn--ghost" disabled={testing} onClick={() => void test()}>
            <ZapIcon size={14} />
            {testing ? '测试中...' : '测试连接'}
          </button>
          <button
            type="button"
            className="ssh-btn ssh-btn--primary"
            disabled={missing !== null || saving}
            title={missing ?? undefined}
            aria-describedby={missing ? 'ssh-form-missing' : undefined}
            onClick={() => void save()}
          >
            <CheckIcon size={14} />
            保存
          </button>
        </div>
      </div>
    </div>
  );
}
