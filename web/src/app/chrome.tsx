// The window's chrome, each part inside an error boundary of its own: a part that fails shows a
// line that opens it again where it sat, and the rest of the window keeps working.
import { DynamicIslandComponent } from '../components/dynamic-island/DynamicIslandComponent';
import { NavRail } from '../components/nav/NavRail';
import { DesktopTitlebar } from '../components/titlebar/DesktopTitlebar';
import { ErrorBoundary } from '../components/ui/ErrorBoundary';
import { UpdateNotification } from '../components/update/UpdateNotification';
import { VIEWS, type ViewKey } from './views';
import './chrome.css';

export const Titlebar = () => (
  <ErrorBoundary label="标题栏" compact className="pelkin-chrome-failed--titlebar">
    <DesktopTitlebar />
  </ErrorBoundary>
);

export const UpdateBanner = () => (
  <ErrorBoundary label="更新提示" compact className="pelkin-chrome-failed--update">
    <UpdateNotification />
  </ErrorBoundary>
);

export const Island = () => (
  <ErrorBoundary label="状态岛" compact className="pelkin-chrome-failed--island">
    <DynamicIslandComponent />
  </ErrorBoundary>
);

export const Rail = (props: { active: ViewKey; onSelect: (view: ViewKey) => void }) => (
  <ErrorBoundary label="导航栏" compact className="pelkin-chrome-failed--rail">
    <NavRail items={VIEWS} {...props} />
  </ErrorBoundary>
);
