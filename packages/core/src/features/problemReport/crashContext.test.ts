import { describe, expect, it } from "vitest";

import { isRecentCrash, parseLastUncleanShutdown } from "./crashContext";

describe("crash context", () => {
  it("answers the last unclean shutdown whose first word is a time", () => {
    const log = [
      "2026-02-27T08:00:00Z app DID NOT SHUT DOWN CLEANLY",
      "2026-02-28T09:00:00.000Z started",
      "2026-02-28T09:30:00.000Z app DID NOT SHUT DOWN CLEANLY",
      "garbage DID NOT SHUT DOWN CLEANLY",
    ].join("\r\n");
    expect(parseLastUncleanShutdown(log)).toBe("2026-02-28T09:30:00.000Z");
    expect(parseLastUncleanShutdown("2026-02-28T09:30:00Z all well")).toBeNull();
  });

  const now = Date.parse("2026-03-01T12:00:00Z");
  it.each([
    [null, false],
    ["not a time", false],
    ["2026-03-01T11:00:00Z", true],
    ["2026-02-27T12:00:00Z", true],
    ["2026-02-27T11:59:59Z", false],
    ["2026-03-01T12:01:00Z", true],
    ["2026-03-01T12:01:01Z", false],
  ])("%s is recent: %s", (detectedAt, recent) => {
    expect(isRecentCrash(detectedAt, now)).toBe(recent);
  });

  it("takes a window of its caller", () => {
    expect(isRecentCrash("2026-03-01T10:00:00Z", now, 1)).toBe(false);
  });
});
