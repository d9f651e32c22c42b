import { describe, expect, it } from "vitest";

import { insecureBaseReason, unsafePathReason } from "./secureBase";

describe("backend bases", () => {
  it.each(["https://api.corvanta.app", "http://127.0.0.1:8123", "http://localhost:3000", "http://[::1]:9"])(
    "accepts %s",
    (base) => {
      expect(insecureBaseReason(base)).toBeNull();
    },
  );

  it.each([
    [
      "http://api.corvanta.app",
      "[api] refusing http://api.corvanta.app: the backend is reached over HTTPS only",
    ],
    [
      "http://127.0.0.1.evil.example",
      "[api] refusing http://127.0.0.1.evil.example: the backend is reached over HTTPS only",
    ],
    [
      "ftp://api.corvanta.app",
      "[api] refusing ftp://api.corvanta.app: the backend is reached over HTTPS only",
    ],
    ["api.corvanta.app", "[api] backend base is not a URL: api.corvanta.app"],
  ])("refuses %s", (base, reason) => {
    expect(insecureBaseReason(base)).toBe(reason);
  });
});

describe("backend paths", () => {
  it.each(["/api/me", "//api/me", "/api/a?b=@c"])("accepts %s", (path) => {
    expect(unsafePathReason(path)).toBeNull();
  });

  it.each(["@evil.example/api/me", "api/me", ".evil.example/api", ""])("refuses %j", (path) => {
    expect(unsafePathReason(path)).toBe(`[api] backend paths begin with "/": ${path}`);
  });
});
