import { describe, expect, it, vi } from "vitest";

import { decodeGifFrames, type GifFrame } from "./gifFrames";
import { playGifFrames } from "./gifPlayer";
import { tinyGif } from "../../../testing/tinyGif";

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

  it("decodes a larger picture whole", () => {
    const [frame] = decodeGifFrames(tinyGif([{ index: 1, delayCs: 5 }], 9), imageData);
    expect(frame?.image.width).toBe(9);
    const pixels = frame ? [...frame.image.data] : [];
    expect(pixels.filter((_, n) => n % 4 === 2).every((blue) => blue === 255)).toBe(true);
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
