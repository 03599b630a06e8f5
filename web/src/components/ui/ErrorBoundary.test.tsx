import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary, PART_FAILED_TEXT } from './ErrorBoundary';

// Fails while `broken.now` is set; counts its mounts.
const broken = { now: true, mounts: 0 };
function Part() {
  if (broken.now) throw new TypeError('name.toUpperCase is not a function');
  return <p ref={(el) => void (el && broken.mounts++)}>working</p>;
}

beforeEach(() => {
  Object.assign(broken, { now: true, mounts: 0 });
  // React reports each caught error on the console.
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('ErrorBoundary', () => {
  it('shows what failed with a reopen button, beside parts that keep working', () => {
    render(
      <>
        <ErrorBoundary label="Work">
          <Part />
        </ErrorBoundary>
        <button type="button">beside</button>
      </>,
    );
    expect(screen.getByRole('alert').textContent).toContain('「Work」出现错误');
    expect(screen.getByText(PART_FAILED_TEXT)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'beside' })).toBeTruthy();
  });

  it('reopening mounts the part afresh, and fails again while it still fails', () => {
    render(
      <ErrorBoundary label="Work">
        <Part />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByRole('button', { name: '重新打开' }));
    expect(screen.getByRole('alert')).toBeTruthy();
    broken.now = false;
    fireEvent.click(screen.getByRole('button', { name: '重新打开' }));
    expect(screen.getByText('working')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(broken.mounts).toBe(1);
  });

  it('in the chrome, one line names the part', () => {
    render(
      <ErrorBoundary label="标题栏" compact className="place">
        <Part />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toBe('「标题栏」出现错误重新打开');
    expect(document.querySelector('.ui-boundary.ui-boundary--compact.place')).toBeTruthy();
  });
});
