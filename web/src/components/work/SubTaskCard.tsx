// One sub-task of a run: its type, model, status and, once it ends, its result or error. Its
// image is model output: one from elsewhere than the service waits for a click.
import { isImageAddress } from '../../lib/image-address';
import {
  CheckIcon,
  CloseIcon,
  CodeIcon,
  EditIcon,
  FileIcon,
  ImageIcon,
  SearchIcon,
  TerminalIcon,
  type IconComponent,
} from '../icons/Icons';
import { ClickToLoadImage } from '../ui/ClickToLoadImage';
import { Spinner } from '../ui/Spinner';
import { STATUS_LABELS, TYPE_LABELS, type SubTask, type SubTaskType } from './types';
import './sub-task-card.css';

const TYPE_ICONS: Record<SubTaskType, IconComponent> = {
  code: CodeIcon,
  image: ImageIcon,
  search: SearchIcon,
  file: FileIcon,
  text: EditIcon,
  terminal: TerminalIcon,
};

function SubTaskStatusIcon({ status }: { status: SubTask['status'] }) {
  if (status === 'running') return <Spinner />;
  if (status === 'done') return <CheckIcon size={12} />;
  if (status === 'failed') return <CloseIcon size={12} />;
  return <span className="work-card__pending-dot" />;
}

export function SubTaskCard({ sub }: { sub: SubTask }) {
  const Icon = sub.type ? TYPE_ICONS[sub.type] : CodeIcon;
  return (
    <article className={`work-card work-card--${sub.status}`} data-subtask-id={sub.id}>
      <div className="work-card__head">
        <span className={`work-card__icon${sub.type ? ` work-card__icon--${sub.type}` : ''}`}>
          <Icon size={14} />
        </span>
        {sub.type && <span className="work-card__type">{TYPE_LABELS[sub.type]}</span>}
        <span className="work-card__model" title={sub.model}>
          {sub.model}
        </span>
        <span className="work-card__status">
          <SubTaskStatusIcon status={sub.status} />
          {STATUS_LABELS[sub.status]}
        </span>
      </div>
      <p className="work-card__desc">{sub.description}</p>
      {sub.status === 'running' && (
        <div className="work-card__running">
          <Spinner />
          执行中...
        </div>
      )}
      {sub.status === 'done' && (
        <>
          {isImageAddress(sub.imageUrl) && (
            <ClickToLoadImage url={sub.imageUrl} alt={sub.description} className="work-card__image" linkClassName="work-card__image-link" />
          )}
          {sub.result && <pre className="work-card__result">{sub.result}</pre>}
        </>
      )}
      {sub.status === 'failed' && sub.error && <p className="work-card__error">{sub.error}</p>}
    </article>
  );
}
