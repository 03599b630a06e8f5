import { useCallback, useEffect, useState } from 'react';
import { Island, Rail, Titlebar, UpdateBanner } from './app/chrome';
import { bridgeIslandToNotifications } from './app/island-bridge';
import { ChatSessionContext } from './components/chat/session';
import { useConversations } from './components/chat/use-conversations';
import { LoginScreen } from './components/login/LoginScreen';
import { useSignIn } from './components/login/use-sign-in';
import { viewRow, type ViewKey } from './app/views';
import { SplashScreen } from './components/splash/SplashScreen';
import { ErrorBoundary } from './components/ui/ErrorBoundary';
import { Spinner } from './components/ui/Spinner';
import { apiClient } from './lib/api-client';
import { isDesktop, isMobile } from './lib/desktop-env';

function Loading() {
  return (
    <div className="app-loading">
      <Spinner large className="app-loading__spinner" />
    </div>
  );
}

export function App() {
  const [splash, setSplash] = useState(true);
  const [view, setView] = useState<ViewKey>('chat');
  const chat = useConversations(setView);
  const { label, checked, user, onLogin, signOut } = useSignIn(chat.adoptUser, chat.clearUser);

  useEffect(() => {
    apiClient.ws.connect();
    return () => apiClient.ws.disconnect();
  }, []);

  useEffect(() => (isDesktop() ? bridgeIslandToNotifications() : undefined), [label]);

  // The first view's chunk loads at once in every window but the login one, which shows no view:
  // by the time the user is signed in, the chat view is there without a wait.
  useEffect(() => {
    if (label !== undefined && label !== 'login') void viewRow('chat').load();
  }, [label]);

  const finishSplash = useCallback(() => setSplash(false), []);
  const desktop = isDesktop();
  const chrome = desktop && (
    <>
      <Titlebar />
      <UpdateBanner />
    </>
  );
  const splashLayer = splash && <SplashScreen onFinish={finishSplash} />;

  if (label === undefined) return null;

  if (label === 'login') {
    return (
      <div className="pelkin-desktop pelkin-login-window">
        {splash ? <SplashScreen onFinish={finishSplash} /> : <LoginScreen onLogin={onLogin} />}
      </div>
    );
  }

  if (!checked) {
    return (
      <div className={`app app--loading${desktop ? ' pelkin-desktop' : ''}`}>
        {chrome}
        {splashLayer}
        <Loading />
      </div>
    );
  }

  if (!user) {
    if (label === 'main' && !isMobile()) {
      return (
        <div className="pelkin-desktop pelkin-main-loading">
          <Titlebar />
          <Loading />
        </div>
      );
    }
    return (
      <div className={desktop ? 'pelkin-desktop' : undefined}>
        {chrome}
        <LoginScreen onLogin={onLogin} />
        {splashLayer}
      </div>
    );
  }

  const { component: View, label: viewLabel, header, modifier } = viewRow(view);
  return (
    <div className={desktop ? 'pelkin-desktop' : undefined}>
      {desktop ? (
        <>
          {chrome}
          <Island />
        </>
      ) : (
        splashLayer
      )}
      <div className="pelkin-app">
        <Rail active={view} onSelect={setView} />
        <main className="pelkin-main">
          <div key={view} className={`pelkin-view-wrapper${modifier ? ` pelkin-view-wrapper--${view}` : ''}`}>
            {header && (
              <div className="pelkin-view-header">
                <h1 className="pelkin-view-header__title">{header.title}</h1>
                <p className="pelkin-view-header__subtitle">{header.subtitle}</p>
              </div>
            )}
            <ErrorBoundary label={viewLabel}>
              <ChatSessionContext.Provider value={{ chat, user, signOut }}>
                <View model={chat.model} />
              </ChatSessionContext.Provider>
            </ErrorBoundary>
          </div>
        </main>
      </div>
    </div>
  );
}
