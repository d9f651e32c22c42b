/** A 1×1 GIF of two colours, one frame per entry: its palette index and its delay in hundredths. */
export function tinyGif(frames: readonly { index: 0 | 1; delayCs: number }[]): Uint8Array {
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
