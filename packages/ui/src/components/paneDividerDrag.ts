export interface DividerDrag {
  /** The size when the drag started. */
  startSize: number;
  min: number;
  max: number;
  invert?: boolean;
}

/** The pane's size after dragging `distance` px along the divider's axis. */
export function draggedSize({ startSize, min, max, invert }: DividerDrag, distance: number): number {
  const size = startSize + (invert ? -distance : distance);
  return Math.min(max, Math.max(min, size));
}
