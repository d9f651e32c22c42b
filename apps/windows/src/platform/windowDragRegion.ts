import { DRAG_REGION_ATTRIBUTE } from "@corvanta/app-shell/lib/dragRegion";

import { runWindowOperation, windowControls } from "./windowControls";

/** True when the nearest element marking the drag region around `target` says it is one. */
export function isInDragRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const marked = target.closest(`[${DRAG_REGION_ATTRIBUTE}]`);
  return marked !== null && marked.getAttribute(DRAG_REGION_ATTRIBUTE) !== "false";
}

/**
 * Makes the marked drag regions of `doc` move the window, as a system title
 * bar would: a press starts a move, a double press toggles maximisation.
 * Answers the function that stops it.
 */
export function installWindowDragRegion(doc: Document): () => void {
  const mouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || !isInDragRegion(event.target)) return;
    // The second press of a double click: the system move of the first has
    // already given the pointer back, and no dblclick may follow it.
    if (event.detail === 2) runWindowOperation("toggle_maximize", windowControls.toggleMaximize);
    else runWindowOperation("start_dragging", windowControls.startDragging);
  };
  doc.addEventListener("mousedown", mouseDown);
  return () => doc.removeEventListener("mousedown", mouseDown);
}
