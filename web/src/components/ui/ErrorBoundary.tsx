// A part of the window that fails to render shows what failed and a button that opens it again,
// in place of taking the whole page down with it. The failed part is unmounted, so opening it
// again mounts it afresh.
import { Component, type ReactNode } from 'react';
import { ErrorBanner } from './ErrorBanner';
import './ui.css';

export const PART_FAILED_TEXT = '这部分界面遇到了意外错误，窗口的其余部分仍可正常使用。';
export const REOPEN_LABEL = '重新打开';
export const failedTitle = (label: string) => `「${label}」出现错误`;

interface ErrorBoundaryProps {
  // What failed, as the user knows it: a view's name or a part of the window.
  label: string;
  // A single line, for the window's chrome.
  compact?: boolean;
  // Places the failure where the part was.
  className?: string;
  children: ReactNode;
}

interface ErrorBoundaryState {
  failed: boolean;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { failed: false };

  static getDerivedStateFromError(): ErrorBoundaryState {
    return { failed: true };
  }

  private reopen = () => this.setState({ failed: false });

  render() {
    const { label, compact, className, children } = this.props;
    if (!this.state.failed) return children;
    const classes = ['ui-boundary', compact && 'ui-boundary--compact', className].filter(Boolean).join(' ');
    return (
      <div className={classes}>
        <ErrorBanner
          name="ui-boundary__box"
          title={compact ? undefined : failedTitle(label)}
          text={compact ? failedTitle(label) : PART_FAILED_TEXT}
        >
          <button type="button" className="ui-boundary__reopen" onClick={this.reopen}>
            {REOPEN_LABEL}
          </button>
        </ErrorBanner>
      </div>
    );
  }
}
