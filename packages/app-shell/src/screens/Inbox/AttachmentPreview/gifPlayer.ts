import type { GifFrame } from "./gifFrames";

export interface FrameTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const windowTimers: FrameTimers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Draws the frames one after another, each for its own duration, looping; the answer stops it. */
export function playGifFrames(
  frames: readonly GifFrame[],
  draw: (frame: GifFrame) => void,
  timers: FrameTimers = windowTimers,
): () => void {
  let index = 0;
  let handle: unknown = null;
  let stopped = false;
  const show = () => {
    if (stopped) return;
    const frame = frames[index];
    if (!frame) return;
    draw(frame);
    index = (index + 1) % frames.length;
    if (frames.length > 1) handle = timers.setTimeout(show, frame.delayMs);
  };
  show();
  return () => {
    stopped = true;
    if (handle !== null) timers.clearTimeout(handle);
  };
}
