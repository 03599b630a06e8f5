// The digital-human studio inside the desktop shell (fake shell): engine start, model download,
// a local run and cloud pipeline runs followed through their events.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { emitShellEvent, shellCalls, waitForListener } from '../harness/fake-shell.mjs';
import { CLOUD_PROVIDER as PROVIDER, ENGINE_SYSTEM as SYSTEM } from '../harness/records.mjs';

const engineModels = (installed) => [{ id: 'musetalk', name: 'MuseTalk', installed, size: '2GB', description: '' }];
const RUNNING = {
  dh_health_check: true,
  dh_system_info: SYSTEM,
  dh_list_models: engineModels(true),
  dh_list_cloud_providers: { providers: [PROVIDER] },
  dh_list_script_styles: { styles: [{ id: 'natural', name: '自然' }] },
  dh_estimate_cost: { cost: 1.5, currency: 'CNY', detail: '5 秒' },
};

const MEDIA = 'pelkin://app.invalid/media/?path=';

// Makes `cmd` answer with a promise that the test settles later through window.__settle[cmd].
const holdAnswer = (page, cmd) =>
  page.evaluate((name) => {
    window.__settle ??= {};
    window.__fakeShell.answers[name] = new Promise((resolve, reject) => (window.__settle[name] = { resolve, reject }));
  }, cmd);
const settle = (page, cmd, value) => page.evaluate(([name, v]) => window.__settle[name].resolve(v), [cmd, value]);
const setAnswer = (page, cmd, value) => page.evaluate(([name, v]) => (window.__fakeShell.answers[name] = v), [cmd, value]);
// Two frames: whatever the events above changed has been drawn by then.
const renderSettled = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
const logText = (page) => page.locator('.dh-log__lines').innerText();

describe('studio view in the desktop', { timeout: 180000 }, () => {
  const suite = useSiteAndBrowser();

  async function openStudio(answers, run) {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell: { label: 'main', answers } });
    try {
      await page.getByRole('button', { name: '数字人' }).click();
      await page.locator('.dh-panel').waitFor();
      await waitForListener(page, 'dh-pipeline-error');
      await run(page);
    } finally {
      await page.close();
    }
  }

  async function speak(page, text = '大家好，欢迎来到 Pelkin。') {
    await page.getByText('Pelkin Assistant').click();
    await page.getByPlaceholder('输入要让数字人说的文字...').fill(text);
  }

  it('starts the engine and shows its machine record and models', async () => {
    await openStudio({ ...RUNNING, dh_health_check: false, dh_start_engine: null }, async (page) => {
      await page.getByRole('button', { name: '本地推理' }).click();
      await page.locator('.dh-engine', { hasText: '未启动' }).waitFor();
      await page.getByRole('button', { name: '启动推理引擎' }).click();
      await page.locator('.dh-engine', { hasText: '运行中' }).waitFor();
      await page.locator('.dh-status__value', { hasText: 'RTX 4090' }).waitFor();
      await page.locator('[data-model="musetalk"] .dh-tag', { hasText: '已安装' }).waitFor();
      assert.match(await logText(page), /✓ 推理引擎已启动/);
      assert.equal((await shellCalls(page, 'dh_start_engine')).length, 1);
    });
  });

  it('lists providers again once the engine runs, keeping the selection, and sends a typed key only after starting the engine', async () => {
    const notRunning = { error: '数字人引擎服务未运行，请先启动引擎' };
    const answers = {
      ...RUNNING,
      dh_health_check: false,
      dh_list_cloud_providers: notRunning,
      dh_start_engine: null,
      dh_stop_engine: null,
      dh_configure_cloud_provider: { ok: true },
      dh_pipeline_run: { task_id: 'task-9', status: 'queued', message: '' },
    };
    await openStudio(answers, async (page) => {
      await page.locator('.dh-log__lines', { hasText: '加载云端提供商失败: 数字人引擎服务未运行，请先启动引擎' }).waitFor();
      // A configured provider listed after the selected one does not take the selection.
      await setAnswer(page, 'dh_list_cloud_providers', [{ ...PROVIDER, configured: false }, { ...PROVIDER, id: 'did', name: 'D-ID' }]);
      await page.getByTitle('引擎设置').click();
      await page.locator('.dh-settings').getByRole('button', { name: '启动引擎' }).click();
      await page.locator('.dh-status__value', { hasText: '通义万相' }).waitFor();

      // The list stays while the engine is stopped; the run starts it again before configuring.
      await page.locator('.dh-settings').getByRole('button', { name: '停止引擎' }).click();
      await page.locator('.dh-settings').getByRole('button', { name: '启动引擎' }).waitFor();
      await page.getByPlaceholder('输入云端提供商 API Key...').fill('sk-typed');
      await speak(page);
      await page.getByRole('button', { name: '启动云端管线' }).click();
      await page.getByRole('button', { name: '取消' }).waitFor();
      const order = (await shellCalls(page))
        .map((c) => c.cmd)
        .filter((c) => ['dh_start_engine', 'dh_configure_cloud_provider', 'dh_pipeline_run'].includes(c));
      assert.deepEqual(order, ['dh_start_engine', 'dh_start_engine', 'dh_configure_cloud_provider', 'dh_pipeline_run']);
      const [configure] = await shellCalls(page, 'dh_configure_cloud_provider');
      assert.deepEqual(configure.args, { providerId: 'aliyun_wan', config: { api_key: 'sk-typed' } });
      assert.match(await logText(page), /✓ aliyun_wan 配置成功/);
      await renderSettled(page);
      assert.equal(await page.locator('.dh-status__row', { hasText: '提供商' }).locator('.dh-status__value').innerText(), '通义万相');
    });
  });

  it('downloads a model with progress and counts it finished when the command resolves', async () => {
    await openStudio({ ...RUNNING, dh_list_models: engineModels(false) }, async (page) => {
      await holdAnswer(page, 'dh_download_model');
      await page.getByRole('button', { name: '本地推理' }).click();
      const card = page.locator('[data-model="musetalk"]');
      await card.getByRole('button', { name: '下载模型' }).click();
      await waitForListener(page, 'dh-download-progress');
      await emitShellEvent(page, 'dh-download-progress', { model_type: 'musetalk', progress: 0.3, message: '下载权重', status: 'downloading' });
      await card.getByRole('button', { name: '下载中 30%' }).waitFor();
      await card.getByText('下载权重').waitFor();
      // Another model's report does not move this card.
      await emitShellEvent(page, 'dh-download-progress', { model_type: 'hallo2', progress: 0.9, message: 'x', status: 'downloading' });
      // A full report alone is not the end: the download still runs.
      await emitShellEvent(page, 'dh-download-progress', { model_type: 'musetalk', progress: 1, message: '校验中', status: 'verifying' });
      await card.getByRole('button', { name: '下载中 100%' }).waitFor();
      assert.equal(await page.locator('[data-model="sadtalker"] button').isDisabled(), true);

      await setAnswer(page, 'dh_list_models', engineModels(true));
      await settle(page, 'dh_download_model', null);
      await card.locator('.dh-tag', { hasText: '已安装' }).waitFor();
      assert.equal(await card.locator('button').count(), 0);
      assert.equal(await page.locator('[data-model="sadtalker"] button').isDisabled(), false);
      assert.match(await logText(page), /✓ 模型下载完成: musetalk/);
      assert.deepEqual((await shellCalls(page, 'dh_download_model')).map((c) => c.args), [{ modelType: 'musetalk' }]);
    });
  });

  it('a local run shows progress events that come before its reply, then plays the video', async () => {
    await openStudio(RUNNING, async (page) => {
      await holdAnswer(page, 'dh_generate');
      await page.getByRole('button', { name: '本地推理' }).click();
      await page.locator('.dh-engine', { hasText: '运行中' }).waitFor();
      await page.locator('[data-model="musetalk"] .dh-tag', { hasText: '已安装' }).waitFor();
      await speak(page, '你好');
      await page.getByRole('button', { name: '生成数字人视频' }).click();
      await page.getByRole('button', { name: '生成中...' }).waitFor();
      await emitShellEvent(page, 'dh-progress', { progress: 0.456, message: '生成中... 46%', status: 'processing' });
      await page.locator('.dh-progress__percent', { hasText: '46%' }).waitFor();
      await page.locator('.dh-progress__message', { hasText: '生成中... 46%' }).waitFor();

      await settle(page, 'dh_generate', {
        video_path: '/tmp/out dir/v#1.mp4',
        duration: 12.5,
        resolution: '512',
        model_used: 'musetalk',
        processing_time: 30,
      });
      await page.locator('.dh-result').waitFor();
      assert.equal(await page.locator('.dh-result__video').getAttribute('src'), `${MEDIA}%2Ftmp%2Fout%20dir%2Fv%231.mp4`);
      assert.match(await page.locator('.dh-result__stats').innerText(), /时长: 12.5s[\s\S]*耗时: 30s/);
      // A late report of the finished run no longer moves anything.
      await emitShellEvent(page, 'dh-progress', { progress: 0.1, message: 'late', status: 'processing' });
      await renderSettled(page);
      assert.equal(await page.locator('.dh-progress').count(), 0);

      const [call] = await shellCalls(page, 'dh_generate');
      assert.deepEqual(call.args, {
        request: {
          avatar_path: '',
          model_type: 'musetalk',
          audio_source: 'tts',
          tts_text: '你好',
          tts_voice: 'zh-CN-XiaoxiaoNeural',
          audio_path: null,
          output_resolution: '512',
          fps: 25,
        },
      });
    });
  });

  async function submitCloudRun(page, early) {
    await holdAnswer(page, 'dh_pipeline_run');
    await page.locator('.dh-status__value', { hasText: '通义万相' }).waitFor();
    await speak(page);
    await page.getByLabel('分辨率').selectOption('720p');
    await page.getByRole('button', { name: '启动云端管线' }).click();
    await page.getByRole('button', { name: '管线执行中...' }).waitFor();
    for (const event of early) await emitShellEvent(page, 'dh-pipeline-progress', event);
    await settle(page, 'dh_pipeline_run', { task_id: 'task-1', status: 'queued', message: '已提交' });
    await page.getByRole('button', { name: '取消' }).waitFor();
  }

  const progress = (task_id, stage, value, message) => ({ task_id, status: 'running', progress: value, stage, message });

  it('a cloud run keeps events that come before its reply and ignores other tasks', async () => {
    await openStudio(RUNNING, async (page) => {
      await submitCloudRun(page, [progress('task-1', 'script_optimization', 100, '文案已优化'), progress('task-0', 'cloud_synthesis', 70, '旧任务')]);
      const stage = (name) => page.locator(`.dh-stage[data-stage="${name}"] .dh-stage__mark`);
      await page.locator('.dh-stage').nth(4).waitFor();
      assert.equal(await page.locator('.dh-stage').count(), 5);
      assert.equal(await stage('script_optimization').innerText(), '✓');
      assert.equal(await stage('cloud_synthesis').innerText(), '等待');

      await emitShellEvent(page, 'dh-pipeline-progress', progress('task-1', 'tts_synthesis', 40, '合成中'));
      await emitShellEvent(page, 'dh-pipeline-progress', progress('task-0', 'tts_synthesis', 90, '旧任务'));
      await page.locator('.dh-stage--running', { hasText: '合成中' }).waitFor();
      assert.equal(await stage('tts_synthesis').innerText(), '40%');
      assert.equal(await page.locator('.dh-progress__percent').innerText(), '40%');

      await emitShellEvent(page, 'dh-pipeline-done', { task_id: 'task-0', status: 'failed', result: null, error: '旧任务失败' });
      await emitShellEvent(page, 'dh-pipeline-done', {
        task_id: 'task-1',
        status: 'completed',
        result: {
          video_path: '/home/u/.pelkin/out/final.mp4',
          audio_duration: 8,
          total_duration: 61,
          optimized_script: '优化后的文案',
          stages: [{ description: '文案优化' }, { description: '云端合成' }],
        },
        error: null,
      });
      await page.locator('.dh-result').waitFor();
      assert.equal(await page.locator('.dh-result__video').getAttribute('src'), `${MEDIA}%2Fhome%2Fu%2F.pelkin%2Fout%2Ffinal.mp4`);
      const stats = await page.locator('.dh-result__stats').innerText();
      assert.match(stats, /分辨率: 720p/);
      assert.match(stats, /模型: 文案优化 → 云端合成/);
      await page.getByText('优化后的文案').waitFor();
      const log = await logText(page);
      assert.doesNotMatch(log, /旧任务/);
      assert.match(log, /\[script_optimization\] 文案已优化/);

      const [call] = await shellCalls(page, 'dh_pipeline_run');
      assert.deepEqual(call.args.request, {
        script: '大家好，欢迎来到 Pelkin。',
        avatar_path: '',
        voice: 'zh-CN-XiaoxiaoNeural',
        provider_id: 'aliyun_wan',
        model_name: 'emo',
        resolution: '720p',
        enable_script_optimization: true,
        script_style: 'natural',
        llm_api_key: '',
        add_watermark: false,
        add_subtitles: false,
      });
    });
  });

  it('after a cancel the task moves nothing, not even the local run that follows it', async () => {
    await openStudio({ ...RUNNING, dh_pipeline_cancel: { success: true } }, async (page) => {
      await submitCloudRun(page, []);
      await page.getByRole('button', { name: '取消' }).click();
      await page.getByRole('button', { name: '启动云端管线' }).waitFor();
      assert.deepEqual((await shellCalls(page, 'dh_pipeline_cancel')).map((c) => c.args), [{ taskId: 'task-1' }]);
      assert.match(await logText(page), /管线任务已取消/);

      await holdAnswer(page, 'dh_generate');
      await page.getByRole('button', { name: '本地推理' }).click();
      await page.getByRole('button', { name: '生成数字人视频' }).click();
      await page.getByRole('button', { name: '生成中...' }).waitFor();
      await emitShellEvent(page, 'dh-progress', { progress: 0.4, message: '生成中... 40%', status: 'processing' });
      await page.locator('.dh-progress__percent', { hasText: '40%' }).waitFor();
      await emitShellEvent(page, 'dh-pipeline-progress', progress('task-1', 'cloud_synthesis', 5, 'cloud 5%'));
      await emitShellEvent(page, 'dh-pipeline-done', { task_id: 'task-1', status: 'failed', result: null, error: '已取消' });
      await emitShellEvent(page, 'dh-pipeline-error', { task_id: 'task-1', error: '管线任务超时' });
      await renderSettled(page);
      assert.equal(await page.locator('.dh-progress__percent').innerText(), '40%');
      assert.equal(await page.locator('.dh-progress__message').innerText(), '生成中... 40%');
      assert.equal(await page.locator('.dh-error').count(), 0);
      assert.equal(await page.getByRole('button', { name: '生成中...' }).isDisabled(), true);
      assert.doesNotMatch(await logText(page), /cloud 5%|管线任务超时|已取消$/m);

      await settle(page, 'dh_generate', { video_path: '/tmp/v.mp4', duration: 2, resolution: '512', model_used: 'musetalk', processing_time: 4 });
      await page.locator('.dh-result').waitFor();
      assert.match(await logText(page), /✓ 数字人视频生成成功/);
    });
  });

  it('a failed run shows the engine error as text', async () => {
    await openStudio(RUNNING, async (page) => {
      await submitCloudRun(page, []);
      await emitShellEvent(page, 'dh-pipeline-done', { task_id: 'task-1', status: 'failed', result: null, error: { code: 7 } });
      await page.locator('.dh-error__text', { hasText: '{"code":7}' }).waitFor();
      assert.match(await logText(page), /✗ 管线失败: \{"code":7\}/);
      await page.getByRole('button', { name: '重试' }).click();
      assert.equal(await page.locator('.dh-error').count(), 0);
      assert.equal(await page.locator('.dh-log').count(), 0);
    });
  });

  it('in a plain browser a local run is simulated and shows a placeholder for the video', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    try {
      await page.getByRole('button', { name: '数字人' }).click();
      await page.getByRole('button', { name: '本地推理' }).click();
      await speak(page, '你好');
      await page.getByRole('button', { name: '生成数字人视频' }).click();
      await page.locator('.dh-result').waitFor({ timeout: 15000 });
      assert.match(await page.locator('.dh-result__stats').innerText(), /时长: 15s[\s\S]*分辨率: 1080p[\s\S]*模型: MuseTalk 1.5/);
      await page.getByText('数字人视频预览').waitFor();
      assert.equal(await page.locator('video').count(), 0);
      assert.match(await logText(page), /生成完成！[\s\S]*✓ 数字人视频生成成功/);
    } finally {
      await page.close();
    }
  });
});
