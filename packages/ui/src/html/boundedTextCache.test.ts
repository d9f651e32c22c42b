import { describe, expect, it } from "vitest";

import { createSanitizedBodyCache } from "./boundedTextCache";

/** A cache over a sanitiser that records each call and answers with its input marked. */
function recordingCache(maxEntries: number, maxChars: number) {
  const calls: string[] = [];
  const cache = createSanitizedBodyCache({
    sanitize: (html, remoteAllowed) => {
      calls.push(`${html}|${remoteAllowed}`);
      return `${remoteAllowed ? "open" : "safe"}:${html}`;
    },
    maxEntries,
    maxChars,
  });
  return { cache, calls };
}

describe("the sanitised body cache", () => {
  it("answers a body shown again without sanitising it again, for each remote-content choice", () => {
    const { cache, calls } = recordingCache(4, 1_000);
    expect(cache("<p>a</p>", false)).toBe("safe:<p>a</p>");
    expect(cache("<p>a</p>", false)).toBe("safe:<p>a</p>");
    expect(cache("<p>a</p>", true)).toBe("open:<p>a</p>");
    expect(cache("<p>a</p>", true)).toBe("open:<p>a</p>");
    // An equal body read again from the store is another string with the same text.
    expect(cache(["<p>", "a", "</p>"].join(""), false)).toBe("safe:<p>a</p>");
    expect(calls).toEqual(["<p>a</p>|false", "<p>a</p>|true"]);
  });

  it("lets the body used longest ago go first, past its entry count", () => {
    const { cache, calls } = recordingCache(2, 1_000);
    cache("a", false);
    cache("b", false);
    cache("a", false); // a is now the latest used
    cache("c", false); // b goes
    cache("a", false);
    cache("b", false);
    expect(calls).toEqual(["a|false", "b|false", "c|false", "b|false"]);
  });

  it("keeps no more characters than its bound, and never lets one large body push the others out", () => {
    // Each short body holds 1 + 7 characters (its HTML and "safe:" plus it).
    const { cache, calls } = recordingCache(10, 20);
    cache("a", false);
    cache("b", false);
    cache("x".repeat(30), false); // too large for the bound: answered, not kept
    cache("a", false);
    cache("b", false);
    cache("c", false); // 24 characters held: a, used longest ago, goes
    cache("b", false);
    cache("a", false);
    expect(calls).toEqual(["a|false", "b|false", `${"x".repeat(30)}|false`, "c|false", "a|false"]);
  });
});
