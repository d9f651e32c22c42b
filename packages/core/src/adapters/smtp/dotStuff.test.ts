import { describe, expect, it } from "vitest";

import { toDataBlock } from "./dotStuff";

describe("toDataBlock", () => {
  it.each([
    ["a line starting with a dot", "a\r\n.hidden\r\nb", "a\r\n..hidden\r\nb\r\n.\r\n"],
    ["a lone dot line, which would end the data early", "a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"],
    ["a message that is only a dot", ".", "..\r\n.\r\n"],
    ["bare LF line ends", "a\n.b\nc", "a\r\n..b\r\nc\r\n.\r\n"],
    ["a bare CR before a dot line", "a\r.\rb", "a\r\n..\r\nb\r\n.\r\n"],
    ["a bare CR at the end", "a\r", "a\r\n.\r\n"],
    ["a final line break, which adds no empty line", "a\r\nb\r\n", "a\r\nb\r\n.\r\n"],
    ["a wanted empty last line", "a\r\n\r\n", "a\r\n\r\n.\r\n"],
    ["dots that do not start a line", "a.b\r\n x.", "a.b\r\n x.\r\n.\r\n"],
  ])("stuffs %s", (_what, message, block) => {
    expect(toDataBlock(message)).toBe(block);
  });
});
