import { describe, expect, it } from "vitest";

import { loadBuildSettings, pagePolicy } from "./buildSettings";

const directives = (policy: string) =>
  Object.fromEntries(
    policy.split("; ").map((directive) => {
      const [name, ...sources] = directive.split(" ");
      return [name, sources];
    }),
  );

describe("the pages' security policies", () => {
  const settings = loadBuildSettings({});

  it("let the main page reach the backend and the providers, and frame only the verification page", () => {
    const policy = directives(pagePolicy("index", settings));
    expect(policy["script-src"]).toEqual(["'self'"]);
    expect(policy["connect-src"]).toEqual(
      expect.arrayContaining(["'self'", new URL(settings.apiBase).origin, settings.origins.protonApi]),
    );
    expect(policy["frame-src"]).toEqual(["'self'", "blob:", settings.origins.protonVerify]);
    expect(policy["object-src"]).toEqual(["'none'"]);
    expect(policy["worker-src"]).toEqual(["'self'"]);
  });

  it("keep the popover narrower", () => {
    const policy = directives(pagePolicy("menubar", settings));
    expect(policy["connect-src"]).not.toContain(settings.origins.google);
    expect(policy["connect-src"]).not.toContain(settings.origins.protonApi);
    expect(policy["frame-src"]).toEqual(["'self'", "blob:"]);
  });

  it.each([
    ["", false],
    ["https://key@errors.example.org/42", true],
    ["not a url", false],
  ])("add the error-reporting origin only for a build that reports (%s)", (dsn, added) => {
    const policy = directives(pagePolicy("index", loadBuildSettings({ VITE_CORVANTA_ERROR_REPORTING_DSN: dsn })));
    expect(policy["connect-src"]?.includes("https://errors.example.org")).toBe(added);
  });

  it("take the backend from the environment over the file", () => {
    const policy = directives(pagePolicy("index", loadBuildSettings({ VITE_CORVANTA_API_BASE: "https://staging.example.org/" })));
    expect(policy["connect-src"]).toContain("https://staging.example.org");
  });
});
