import type {
  CreateWheelSwipeSource,
  MouseNavDirection,
  WheelSwipeSource,
} from "@corvanta/app-shell/services/nativeInput";

import type { InputSubscribers } from "./inputSubscribers";

const MOUSE_NAV_BUTTONS: Readonly<Record<number, MouseNavDirection>> = { 3: "back", 4: "forward" };
const SWIPE_TICK_MS = 30;
const SWIPE_ROW_SELECTOR = '[id^="swipe-row:"]';

export interface PointerForwarder {
  pointerMove(event: PointerEvent): void;
  pointerUp(event: PointerEvent): void;
  mouseDown(event: MouseEvent): void;
  auxClick(event: MouseEvent): void;
  wheel(event: WheelEvent): void;
  blur(): void;
  /** Stops a running gesture clock. */
  dispose(): void;
}

/**
 * Turns pointer events into the input hooks' events. Wheel events go to the
 * swipe recogniser, when there is one, while anyone listens for swipes.
 */
export function createPointerForwarder(
  doc: Document,
  subscribers: InputSubscribers,
  createWheelSwipeSource?: CreateWheelSwipeSource,
): PointerForwarder {
  let ticking: ReturnType<typeof setInterval> | undefined;
  const stopTicking = () => {
    clearInterval(ticking);
    ticking = undefined;
  };
  const swipe: WheelSwipeSource | undefined = createWheelSwipeSource?.({
    emit(event) {
      if (event.phase === "end" || event.phase === "cancel") stopTicking();
      subscribers.swipe.callAll(event);
    },
    hitTestRow(x, y) {
      // Not every engine under test lays out; no element means no row.
      const hit = doc.elementFromPoint?.(x, y)?.closest(SWIPE_ROW_SELECTOR);
      return hit ? hit.id : null;
    },
  });

  const navDirection = (event: MouseEvent) =>
    subscribers.mouseNav.size > 0 ? MOUSE_NAV_BUTTONS[event.button] : undefined;

  return {
    pointerMove(event) {
      if (event.pointerType === "mouse" && event.buttons !== 0) {
        subscribers.mouseDrag.callAll(event.clientX, event.clientY);
      }
    },
    pointerUp(event) {
      if (event.pointerType === "mouse") subscribers.mouseUp.callAll(event.clientX, event.clientY);
    },
    mouseDown(event) {
      const direction = navDirection(event);
      if (!direction) return;
      // Otherwise the web view would navigate its own history.
      event.preventDefault();
      subscribers.mouseNav.callAll(direction);
    },
    auxClick(event) {
      if (navDirection(event)) event.preventDefault();
    },
    wheel(event) {
      if (!swipe || subscribers.swipe.size === 0) return;
      const sample = {
        deltaX: event.deltaX,
        deltaY: event.deltaY,
        clientX: event.clientX,
        clientY: event.clientY,
        deltaMode: event.deltaMode,
      };
      if (!swipe.handle(sample, performance.now())) return;
      // The web view would run its own history swipe or overscroll.
      event.preventDefault();
      // The recogniser ends a gesture only when asked after the wheel goes quiet.
      ticking ??= setInterval(() => swipe.tick(performance.now()), SWIPE_TICK_MS);
    },
    blur() {
      swipe?.cancel();
    },
    dispose: stopTicking,
  };
}
