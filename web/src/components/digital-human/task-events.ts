// Matches pipeline events to the run the view is following. The native poller starts before the
// run's reply names the task, so events that come earlier are kept and handed back once the id is
// known; events of any other task, and of a run given up (reset, failed to submit), are dropped. A
// cancelled task stays followed: its later events still reach the view.

export interface TaskEvent {
  task_id?: unknown;
}

type Following<E> = { kind: 'none' } | { kind: 'awaiting'; early: E[] } | { kind: 'task'; id: string };

export class PipelineTaskFilter<E extends TaskEvent> {
  private following: Following<E> = { kind: 'none' };
  private ticket = 0;

  // A run starts; its task id is not known yet. The ticket names this run in later calls.
  begin(): number {
    this.following = { kind: 'awaiting', early: [] };
    return ++this.ticket;
  }

  // False once the run has been given up or another run has begun.
  isCurrent(ticket: number): boolean {
    return ticket === this.ticket && this.following.kind !== 'none';
  }

  // True when the event belongs to the followed task and is to be applied now.
  accept(event: E): boolean {
    const f = this.following;
    if (f.kind === 'awaiting') f.early.push(event);
    return f.kind === 'task' && event.task_id === f.id;
  }

  // The run's reply named its task: returns the early events of that task in arrival order, or
  // null when the run is no longer the current one.
  resolve(ticket: number, id: string): E[] | null {
    const f = this.following;
    if (ticket !== this.ticket || f.kind !== 'awaiting') return null;
    this.following = { kind: 'task', id };
    return f.early.filter((e) => e.task_id === id);
  }

  abandon(): void {
    this.following = { kind: 'none' };
    this.ticket++;
  }
}
