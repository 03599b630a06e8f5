// The activity bar at the view's left edge; the explorer is the one on show.
import { ExplorerIcon, GitIcon, SearchIcon } from '../icons/Icons';
import './activity-bar.css';

const ACTIVITIES = [
  { title: '资源管理器', Icon: ExplorerIcon },
  { title: '搜索', Icon: SearchIcon },
  { title: 'Git', Icon: GitIcon },
];

export function ActivityBar() {
  return (
    <div className="code-activity">
      {ACTIVITIES.map(({ title, Icon }, i) => (
        <button key={title} type="button" title={title} className={`code-activity__btn${i === 0 ? ' code-activity__btn--active' : ''}`}>
          <Icon size={22} />
        </button>
      ))}
    </div>
  );
}
