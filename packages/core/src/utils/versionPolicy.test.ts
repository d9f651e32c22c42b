import { describe, expect, it } from "vitest";

import { compareSemver, evaluateVersionPolicy } from "./versionPolicy";

describe("compareSemver", () => {
  it.each([
    ["1.10", "1.9", 1],
    ["1.2.0", "1.2", 0],
    [" 2.0 ", "10.0", -1],
    ["1.3.6", "1.3.6.1", -1],
    ["1.2.0-beta", "1.2.0", null],
    ["", "1.0", null],
    ["1..2", "1.2", null],
    ["v1.2", "1.2", null],
  ])("compareSemver(%j, %j) is %j", (a, b, expected) => {
    expect(compareSemver(a, b)).toBe(expected);
  });
});

describe("evaluateVersionPolicy", () => {
  it.each([
    ["no entry", "1.3.6", undefined, "ok"],
    ["below the minimum", "1.3.6", { minSupportedVersion: "1.4" }, "block"],
    ["below the latest only", "1.3.6", { minSupportedVersion: "1.0", latestVersion: "1.3.7" }, "nudge"],
    ["up to date", "1.3.6", { minSupportedVersion: "1.0", latestVersion: "1.3.6" }, "ok"],
    ["an unreadable current version", "dev-build", { minSupportedVersion: "9", latestVersion: "9" }, "ok"],
    ["an unreadable policy", "1.3.6", { minSupportedVersion: "2.0-rc1" }, "ok"],
  ] as const)("%s → %s", (_case, current, entry, expected) => {
    expect(evaluateVersionPolicy(current, entry)).toBe(expected);
  });
});
