/**
 * A square GIF of two colours (red, blue), one frame per entry: the palette
 * index it is filled with and its delay in hundredths of a second. The LZW
 * stream clears its table every two pixels, so every code stays 3 bits wide.
 */
export function tinyGif(frames: readonly { index: 0 | 1; delayCs: number }[], side = 1): Uint8Array {
  const bytes: number[] = [
    ...new TextEncoder().encode("GIF89a"),
    side & 255,
    side >> 8,
    side & 255,
    side >> 8,
  ];
  bytes.push(0xf0, 0, 0, 255, 0, 0, 0, 0, 255);
  for (const { index, delayCs } of frames) {
    bytes.push(0x21, 0xf9, 4, 0, delayCs & 255, delayCs >> 8, 0, 0);
    bytes.push(0x2c, 0, 0, 0, 0, side & 255, side >> 8, side & 255, side >> 8, 0);
    const codes: number[] = [];
    for (let pixel = 0; pixel < side * side; pixel++) {
      if (pixel % 2 === 0) codes.push(4);
      codes.push(index);
    }
    codes.push(5);
    const packed: number[] = [];
    let bits = 0;
    let used = 0;
    for (const code of codes) {
      bits |= code << used;
      used += 3;
      while (used >= 8) {
        packed.push(bits & 255);
        bits >>= 8;
        used -= 8;
      }
    }
    if (used > 0) packed.push(bits & 255);
    bytes.push(2);
    for (let at = 0; at < packed.length; at += 255) {
      const block = packed.slice(at, at + 255);
      bytes.push(block.length, ...block);
    }
    bytes.push(0);
  }
  bytes.push(0x3b);
  return Uint8Array.from(bytes);
}
