/**
 * Marks the parts of the window that move it when dragged, since the main
 * window has no system title bar. The nearest element carrying the attribute
 * decides: "false" opts a control out of the region around it.
 */
export const DRAG_REGION_ATTRIBUTE = "data-corvanta-drag-region";

/** Props for an element inside a drag region that must keep its own clicks. */
export const NOT_A_DRAG_REGION = { [DRAG_REGION_ATTRIBUTE]: "false" } as const;

/** Props for an element that moves the window when dragged. */
export const DRAG_REGION = { [DRAG_REGION_ATTRIBUTE]: "true" } as const;
