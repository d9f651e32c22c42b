import { decompressFrames, parseGIF } from "gifuct-js";

/** One frame drawn whole: the full-size picture after it is composited, and how long it shows. */
export interface GifFrame {
  image: ImageData;
  delayMs: number;
}

export const DEFAULT_FRAME_DELAY_MS = 100;

/** A frame's own duration; 100 ms when it gives none that is positive. */
export const frameDelay = (delayMs: number | undefined): number =>
  delayMs !== undefined && delayMs > 0 ? delayMs : DEFAULT_FRAME_DELAY_MS;

/**
 * Decodes every frame of a GIF and composites each patch over the picture
 * before it, honouring the frames' disposal, so each frame can be drawn alone.
 */
export function decodeGifFrames(
  bytes: Uint8Array,
  makeImage: (w: number, h: number) => ImageData,
): GifFrame[] {
  const gif = parseGIF(
    bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer,
  );
  const { width, height } = gif.lsd;
  const frames = decompressFrames(gif, true);
  if (frames.length === 0) throw new Error("no frames");
  let canvas = makeImage(width, height);
  const out: GifFrame[] = [];
  for (const frame of frames) {
    const before = frame.disposalType === 3 ? new Uint8ClampedArray(canvas.data) : null;
    const { left, top, width: w, height: h } = frame.dims;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const from = (y * w + x) * 4;
        if (frame.patch[from + 3] === 0) continue;
        const cx = left + x;
        const cy = top + y;
        if (cx >= width || cy >= height) continue;
        const to = (cy * width + cx) * 4;
        canvas.data.set(frame.patch.subarray(from, from + 4), to);
      }
    }
    const image = makeImage(width, height);
    image.data.set(canvas.data);
    out.push({ image, delayMs: frameDelay(frame.delay) });
    if (frame.disposalType === 2) {
      for (let y = top; y < Math.min(top + h, height); y++)
        canvas.data.fill(0, (y * width + left) * 4, (y * width + Math.min(left + w, width)) * 4);
    } else if (before) {
      const restored = makeImage(width, height);
      restored.data.set(before);
      canvas = restored;
    }
  }
  return out;
}
