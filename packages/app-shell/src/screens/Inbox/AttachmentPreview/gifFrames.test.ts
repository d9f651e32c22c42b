import { describe, expect, it, vi } from "vitest";

import { decodeGifFrames, type GifFrame } from "./gifFrames";
import { playGifFrames } from "./gifPlayer";

/** A 1×1 GIF of two colours, one frame per entry: its palette index and its delay in hundredths. */
function tinyGif(frames: readonly { index: 0 | 1; delayCs: number }[]): Uint8Array {
  const bytes: number[] = [...new TextEncoder().encode("GIF89a"), 1, 0, 1, 0, 0xf0, 0, 0];
  bytes.push(255, 0, 0, 0, 0, 255); // red, blue
  for (const { index, delayCs } of frames) {
    bytes.push(0x21, 0xf9, 4, 0, delayCs & 255, delayCs >> 8, 0, 0);
    bytes.push(0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0);
    // LZW with 2-bit codes: clear (4), the pixel, end (5), packed in 3-bit codes.
    const codes = 4 | (index << 3) | (5 << 6);
    bytes.push(2, 2, codes & 255, codes >> 8, 0);
  }
  bytes.push(0x3b);
  return Uint8Array.from(bytes);
}

const imageData = (w: number, h: number) =>
  ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }) as unknown as ImageData;

describe("animated GIFs", () => {
  it("decodes each frame whole with its own duration, 100 ms when it gives none", () => {
    const frames = decodeGifFrames(
      tinyGif([
        { index: 0, delayCs: 25 },
        { index: 1, delayCs: 0 },
      ]),
      imageData,
    );
    expect(frames.map((frame) => frame.delayMs)).toEqual([250, 100]);
    expect([...frames.map((frame) => [...frame.image.data.slice(0, 3)])]).toEqual([
      [255, 0, 0],
      [0, 0, 255],
    ]);
  });

  it("throws on bytes that are no GIF, so the viewer can show the still image", () => {
    expect(() => decodeGifFrames(Uint8Array.from([1, 2, 3, 4]), imageData)).toThrow();
  });

  it("shows each frame for its duration, loops, and stops when asked", () => {
    vi.useFakeTimers();
    try {
      const frames = [250, 100, 40].map((delayMs, n) => ({ delayMs, image: { n } }) as unknown as GifFrame);
      const drawn: number[] = [];
      const stop = playGifFrames(frames, (frame) => drawn.push((frame.image as unknown as { n: number }).n));
      expect(drawn).toEqual([0]);
      vi.advanceTimersByTime(249);
      expect(drawn).toEqual([0]);
      vi.advanceTimersByTime(1);
      expect(drawn).toEqual([0, 1]);
      vi.advanceTimersByTime(140);
      expect(drawn).toEqual([0, 1, 2, 0]);
      stop();
      vi.advanceTimersByTime(10_000);
      expect(drawn).toEqual([0, 1, 2, 0]);
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});
