/** The keys the list and reading panes move by. */
export type ArrowDirection = "up" | "down" | "home" | "end";

/** The mouse's Back and Forward buttons. */
export type MouseNavDirection = "back" | "forward";

/**
 * A key chord handed to shortcut handlers. `cmd` is the platform's primary
 * modifier (Ctrl on Windows); `ctrl` is a Control key distinct from it.
 */
export interface ShortcutEvent {
  key: string;
  cmd: boolean;
  shift: boolean;
  alt?: boolean;
  ctrl?: boolean;
  editable?: boolean;
}

/** A horizontal swipe over a message row, from the wheel, a trackpad or touch. */
export interface ScrollWheelEvent {
  phase: "begin" | "update" | "end" | "cancel";
  /** Running signed offset since the start; negative is leftwards. */
  translationX: number;
  x?: number;
  y?: number;
  /** The id ("swipe-row:…") of the row under the pointer at the start. */
  rowId?: string;
  /** Absent means pointer. */
  source?: "touch" | "pointer";
}

export type PointHandler = (x: number, y: number) => void;
export type ArrowKeyHandler = (direction: ArrowDirection, shift?: boolean) => void;
/** Answers true when it consumed the chord; a handler that consumed nothing may answer nothing. */
// eslint-disable-next-line @typescript-eslint/no-invalid-void-type -- see above
export type KeyShortcutHandler = (event: ShortcutEvent) => boolean | void;
export type ScrollWheelHandler = (event: ScrollWheelEvent) => void;
export type MouseNavHandler = (direction: MouseNavDirection) => void;

/**
 * The platform's input hooks. Each subscribes its component while mounted and
 * always calls the handler of the component's latest render.
 */
export interface NativeInputHooks {
  useRightClickHandler(handler: PointHandler): void;
  useMouseDragHandler(handler: PointHandler): void;
  useMouseUpHandler(handler: PointHandler): void;
  useDeleteKeyHandler(handler: () => void): void;
  useArrowKeyHandler(handler: ArrowKeyHandler): void;
  useKeyShortcutHandler(handler: KeyShortcutHandler): void;
  useScrollWheelHandler(handler: ScrollWheelHandler): void;
  useMouseNavHandler(handler: MouseNavHandler): void;
}

/** One wheel event as the swipe recogniser sees it. */
export interface WheelSample {
  deltaX: number;
  deltaY: number;
  clientX: number;
  clientY: number;
  deltaMode?: number;
}

/** The recogniser that turns wheel events over a row into a swipe stream. */
export interface WheelSwipeSource {
  /** Answers whether the event belongs to a swipe (its default must then be prevented). */
  handle(sample: WheelSample, nowMs: number): boolean;
  /** Lets the recogniser end a gesture whose wheel events stopped. */
  tick(nowMs: number): void;
  cancel(): void;
}

export type CreateWheelSwipeSource = (deps: {
  emit: (event: ScrollWheelEvent) => void;
  hitTestRow: (x: number, y: number) => string | null;
}) => WheelSwipeSource;
