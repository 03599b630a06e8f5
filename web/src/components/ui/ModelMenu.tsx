// A model drop-down: a trigger that opens a list of models, closed by a choice or by a press
// anywhere outside it. Each view gives its own look (class names) and what a row shows.
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';

export interface ModelMenuClasses {
  root: string;
  trigger: string;
  menu: string;
  option: string;
  // Added to the chosen model's row.
  activeOption?: string;
}

interface ModelMenuProps<M extends { id: string }> {
  models: readonly M[];
  selected: string;
  onSelect: (id: string) => void;
  classes: ModelMenuClasses;
  // What the trigger shows, and a class added to it (a muted look, say).
  trigger: ReactNode;
  triggerModifier?: string;
  disabled?: boolean;
  option: (model: M, chosen: boolean) => ReactNode;
}

export function ModelMenu<M extends { id: string }>(props: ModelMenuProps<M>) {
  const { models, selected, onSelect, classes, trigger, triggerModifier, disabled, option } = props;
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  usePressOutside(root, open, close);

  return (
    <div className={classes.root} ref={root}>
      <button
        type="button"
        className={triggerModifier ? `${classes.trigger} ${triggerModifier}` : classes.trigger}
        disabled={disabled}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {trigger}
      </button>
      {open && (
        <div className={classes.menu} role="listbox">
          {models.map((m) => {
            const chosen = m.id === selected;
            return (
              <button
                key={m.id}
                type="button"
                role="option"
                aria-selected={chosen}
                className={chosen && classes.activeOption ? `${classes.option} ${classes.activeOption}` : classes.option}
                onClick={() => {
                  onSelect(m.id);
                  setOpen(false);
                }}
              >
                {option(m, chosen)}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
