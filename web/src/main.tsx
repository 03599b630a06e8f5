import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/theme.css';
import './styles/layout.css';
import './components/login/login.css';
import './styles/pelkin-animations.css';
import './styles/pelkin-polish.css';
import './components/splash/splash.css';
import './styles/desktop.css';
import './components/titlebar/titlebar.css';
import './components/update/update.css';
import './components/dynamic-island/dynamic-island.css';
import { App } from './App';
import { ErrorBoundary } from './components/ui/ErrorBoundary';
import { registerServiceWorker } from './lib/pwa';

const root = document.getElementById('root');
if (!root) throw new Error('找不到根挂载节点 #root，请检查 index.html');

createRoot(root).render(
  <StrictMode>
    {/* The last stand: whatever fails outside a view or the chrome still shows its error. */}
    <ErrorBoundary label="Pelkin" className="ui-boundary--page">
      <App />
    </ErrorBoundary>
  </StrictMode>,
);

registerServiceWorker();
