export const LONG_PRESS_MS = 350;
export const EDGE_BAND = 80;
export const MAX_EDGE_SCROLL = 16;
const HALF = 0.5;

export interface RowBox {
  top: number;
  height: number;
}

/**
 * The slot the dragged row would take: rows above move it up once its centre
 * passes above theirs by half their height, rows below move it down likewise.
 */
export function reorderTargetIndex(rows: readonly RowBox[], origin: number, draggedCentre: number): number {
  let target = origin;
  rows.forEach((row, index) => {
    if (index === origin) return;
    const centre = row.top + row.height / 2;
    const half = row.height * HALF;
    if (index < origin && draggedCentre < centre + half) target = Math.min(target, index);
    if (index > origin && draggedCentre > centre - half) target = Math.max(target, index);
  });
  return target;
}

/** The insertion index reported for a drop: the target when moving up, one past it when moving down. */
export function insertionIndex(origin: number, target: number): number {
  return target > origin ? target + 1 : target;
}

/** Pixels to scroll this frame: up to 16, by how deep the pointer is in the 80-pixel band at an edge. */
export function edgeScrollStep(pointerY: number, viewTop: number, viewHeight: number): number {
  const fromTop = pointerY - viewTop;
  const fromBottom = viewTop + viewHeight - pointerY;
  if (fromTop < EDGE_BAND)
    return -Math.round(MAX_EDGE_SCROLL * Math.min(1, (EDGE_BAND - fromTop) / EDGE_BAND));
  if (fromBottom < EDGE_BAND)
    return Math.round(MAX_EDGE_SCROLL * Math.min(1, (EDGE_BAND - fromBottom) / EDGE_BAND));
  return 0;
}
