// The chat view alone, with no model given by a shell; what it reports lands on window.__chat.
import { createRoot } from 'react-dom/client';
import { ChatPanel } from '../../../../web/src/components/chat/ChatPanel';
import '../../../../web/src/styles/theme.css';
import '../../../../web/src/components/chat/chat.css';

const reported = { picks: [] as string[], sent: [] as [string, string][] };
(window as unknown as { __chat: typeof reported }).__chat = reported;

createRoot(document.getElementById('root')!).render(
  <ChatPanel
    messages={[]}
    isThinking={false}
    sidebarCollapsed={false}
    onToggleSidebar={() => undefined}
    onSend={(content, model) => reported.sent.push([content, model])}
    onModelChange={(id) => reported.picks.push(id)}
  />,
);
