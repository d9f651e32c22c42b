import { afterEach, describe, expect, it, vi } from "vitest";

import {
  getClientAppVersion,
  getClientBuildNumber,
  setClientAppVersion,
  setClientBuildNumber,
  stampClientHeaders,
} from "./clientIdentity";

afterEach(() => {
  vi.unstubAllEnvs();
  setClientAppVersion(null);
  setClientBuildNumber(null);
});

describe("the client's build identity", () => {
  it.each([
    ["a registered value, trimmed", " 2.0.1 ", "1.3.6", "2.0.1"],
    ["the build's version when nothing is registered", null, "1.3.6", "1.3.6"],
    ["the build's version when empty text was registered", "   ", "1.3.6", "1.3.6"],
    ["unknown without either", null, "", null],
  ])("is %s", (_label, registered, built, expected) => {
    vi.stubEnv("VITE_CORVANTA_VERSION", built);
    setClientAppVersion(registered);
    setClientBuildNumber(registered);
    expect([getClientAppVersion(), getClientBuildNumber()]).toEqual([expected, expected]);
  });

  it("is stamped beside the platform, and left out while unknown", () => {
    vi.stubEnv("VITE_CORVANTA_VERSION", "");
    expect(stampClientHeaders({ Accept: "application/json" })).toEqual({
      Accept: "application/json",
      "x-corvanta-platform": "web",
    });
    setClientBuildNumber("77");
    setClientAppVersion("1.3.6");
    expect(stampClientHeaders({})).toEqual({
      "x-corvanta-platform": "web",
      "x-corvanta-build": "77",
      "x-corvanta-version": "1.3.6",
    });
  });
});
