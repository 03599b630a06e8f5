// Offline service worker of production builds. The desktop program serves no "/sw.js", so there
// registration only logs.

let registered = false;

export function registerServiceWorker(): void {
  if (import.meta.env.DEV) {
    console.log('[PWA] 开发环境，跳过 Service Worker 注册');
    return;
  }
  if (!('serviceWorker' in navigator)) {
    console.warn('[PWA] 浏览器不支持 Service Worker');
    return;
  }
  navigator.serviceWorker
    .register('/sw.js', { scope: '/', updateViaCache: 'none' })
    .then((registration) => {
      registered = true;
      console.log('[PWA] Service Worker 注册成功，scope:', registration.scope);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) {
            console.log('[PWA] 检测到新版本，刷新页面以更新');
            window.dispatchEvent(new Event('sw-update-available'));
          }
        });
      });
      navigator.serviceWorker.addEventListener('controllerchange', () => console.log('[PWA] Service Worker 控制器已变更'));
    })
    .catch((err: unknown) => console.log('[PWA] Service Worker 注册失败:', err));
}

export function isPWAInstalled(): boolean {
  const standalone = (navigator as Navigator & { standalone?: boolean }).standalone;
  return window.matchMedia('(display-mode: standalone)').matches || standalone === true;
}

export function isSWRegistered(): boolean {
  return registered;
}

export async function unregisterServiceWorker(): Promise<void> {
  try {
    const registrations = await navigator.serviceWorker.getRegistrations();
    await Promise.all(registrations.map((r) => r.unregister()));
    registered = false;
    console.log('[PWA] Service Worker 已注销');
  } catch (err) {
    console.log('[PWA] Service Worker 注销失败:', err);
  }
}
