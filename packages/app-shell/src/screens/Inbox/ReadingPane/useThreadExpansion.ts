import { useCallback, useEffect, useRef, useState } from "react";

import { moveThreadFocus } from "../../../lib/threadGrouping";
import { initiallyExpanded, type ThreadMember } from "./threadViewModel";

interface ExpansionState {
  key: string;
  expanded: ReadonlySet<string>;
  focus: number | null;
  revealed: boolean;
}

/**
 * Which cards are open, which has the keyboard focus and whether the folded
 * run is revealed; all three start over when the thread, the opened message
 * or the latest message changes.
 */
export function useThreadExpansion(
  threadId: string,
  openedId: string | null,
  members: readonly ThreadMember[],
) {
  const latestId = members[members.length - 1]?.id ?? "";
  const key = `${threadId}|${openedId ?? ""}|${latestId}`;
  const fresh = (): ExpansionState => ({
    key,
    expanded: initiallyExpanded(members, openedId),
    focus: null,
    revealed: false,
  });
  const [state, setState] = useState<ExpansionState>(fresh);
  let current = state;
  if (state.key !== key) {
    current = fresh();
    setState(current);
  }
  // The mark-read countdown reads the expansion when it fires, not when it started.
  const live = useRef(current.expanded);
  useEffect(() => {
    live.current = current.expanded;
  });

  const update = useCallback((change: (previous: ExpansionState) => Partial<ExpansionState>) => {
    setState((previous) => ({ ...previous, ...change(previous) }));
  }, []);
  const expand = useCallback(
    (id: string, index: number) =>
      update((previous) => ({ expanded: new Set([...previous.expanded, id]), focus: index })),
    [update],
  );
  const collapse = useCallback(
    (id: string) =>
      update((previous) => {
        const expanded = new Set(previous.expanded);
        expanded.delete(id);
        return { expanded };
      }),
    [update],
  );
  const moveFocus = useCallback(
    (direction: "next" | "prev", count: number) =>
      update((previous) => ({ focus: moveThreadFocus(previous.focus, direction, count) })),
    [update],
  );
  const reveal = useCallback(() => update(() => ({ revealed: true })), [update]);
  return { ...current, live, expand, collapse, moveFocus, reveal };
}
