// The last known state of the selection modifiers, written by the platform's
// key forwarder and read by click handlers (Shift extends a range, Ctrl
// toggles one row). Both stay false where nothing writes them.
let shiftDown = false;
let metaOrCtrlDown = false;

export function setShiftKeyDown(down: boolean): void {
  shiftDown = down;
}

export function isShiftDown(): boolean {
  return shiftDown;
}

export function setMetaOrCtrlKeyDown(down: boolean): void {
  metaOrCtrlDown = down;
}

export function isMetaOrCtrlDown(): boolean {
  return metaOrCtrlDown;
}
