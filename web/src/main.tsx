import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

function App() {
  return <div className="app-root" data-ready="true" />;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

// The bridge modules are fetched only inside the desktop shell, each as its own chunk.
if (window.__PELKIN_SHELL__) {
  void Promise.all([import('./lib/shell/core'), import('./lib/shell/event'), import('./lib/shell/window')]);
}
