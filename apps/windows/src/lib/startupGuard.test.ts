// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { startFakeIngestion, type FakeIngestion } from "../testing/fakeIngestion";

let ingestion: FakeIngestion;

beforeEach(async () => {
  ingestion = await startFakeIngestion();
  vi.stubEnv("VITE_CORVANTA_ERROR_REPORTING_DSN", ingestion.dsn);
  vi.stubEnv("VITE_CORVANTA_SUPPORT_EMAIL", "help@corvanta.test");
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.resetModules();
  localStorage.clear();
  document.body.innerHTML = '<div id="root"></div>';
  delete (globalThis as { __corvantaSentryArmed?: boolean }).__corvantaSentryArmed;
});

afterEach(async () => {
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
  await ingestion.close();
});

const panelText = () => document.getElementById("corvanta-startup-failure")?.textContent ?? null;
const settle = () => new Promise((done) => setTimeout(done, 150));

describe("the start-up failure panel", () => {
  it("shows the first of two failures, once, with what to send and where", async () => {
    const { renderStartupFailure } = await import("./startupGuard");
    renderStartupFailure(new TypeError("registration broke"));
    renderStartupFailure(new Error("second"));
    expect(document.querySelectorAll("#corvanta-startup-failure")).toHaveLength(1);
    expect(panelText()).toContain("Corvanta could not start.");
    expect(panelText()).toContain("please send them to help@corvanta.test.");
    expect(panelText()).toContain("TypeError: registration broke\n\n");
    expect(panelText()).not.toContain("second");
  });

  it.each([
    ["text", "plain words", "plain words"],
    ["a value", { code: 7 }, '{\n  "code": 7\n}'],
    [
      "an error without a stack",
      Object.assign(new Error("bare"), { stack: undefined }),
      "Error: bare\n\n(no stack)",
    ],
  ])("prints %s as it is", async (_case, failure, details) => {
    const { renderStartupFailure } = await import("./startupGuard");
    renderStartupFailure(failure);
    expect(document.querySelector("#corvanta-startup-failure pre")?.textContent).toBe(details);
  });

  it("catches uncaught errors and rejections before the application is up", async () => {
    await import("./startupGuard");
    window.dispatchEvent(
      new PromiseRejectionEvent("unhandledrejection", { reason: "lost", promise: Promise.resolve() }),
    );
    expect(panelText()).toContain("lost");
  });

  it("ignores another origin's script failing as a bare script error", async () => {
    await import("./startupGuard");
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    expect(panelText()).toBeNull();
    window.dispatchEvent(new ErrorEvent("error", { error: new TypeError("ours"), message: "ours" }));
    expect(panelText()).toContain("TypeError: ours");
  });

  it("leaves a running application alone", async () => {
    const { renderStartupFailure } = await import("./startupGuard");
    document.getElementById("root")?.append(document.createElement("main"));
    window.dispatchEvent(
      new PromiseRejectionEvent("unhandledrejection", { reason: "late", promise: Promise.resolve() }),
    );
    renderStartupFailure(new Error("after mount"));
    expect(panelText()).toBeNull();
    expect(console.error).toHaveBeenCalledWith("[startup] Corvanta failed to start:", "late");
  });
});

describe("the start-up failure report", () => {
  it.each([
    ["unset", null],
    ["false", "false"],
  ])("is not sent with consent %s, while the panel still shows", async (_case, stored) => {
    if (stored !== null) localStorage.setItem("corvanta.telemetry.allow", stored);
    const { renderStartupFailure } = await import("./startupGuard");
    renderStartupFailure(new Error("boom"));
    await settle();
    expect(panelText()).toContain("boom");
    expect(ingestion.reports).toEqual([]);
  });

  it("is sent once, as a fatal start-up event, with consent", async () => {
    localStorage.setItem("corvanta.telemetry.allow", "true");
    const { renderStartupFailure } = await import("./startupGuard");
    renderStartupFailure(new Error("boom for ann@example.com"));
    renderStartupFailure(new Error("again"));
    const [report] = await ingestion.received(1);
    await settle();
    expect(ingestion.reports).toHaveLength(1);
    expect(report?.event).toMatchObject({
      level: "fatal",
      logger: "startup-guard",
      tags: { startup_failure: "true" },
      exception: {
        values: [{ type: "Error", value: "boom for [EMAIL]", stacktrace: { frames: expect.any(Array) } }],
      },
      extra: { stack: expect.stringContaining("Error: boom for [EMAIL]") },
      request: { url: expect.any(String), headers: { "User-Agent": expect.any(String) } },
    });
  });

  it("stays silent while the armed client reports for itself", async () => {
    localStorage.setItem("corvanta.telemetry.allow", "true");
    (globalThis as { __corvantaSentryArmed?: boolean }).__corvantaSentryArmed = true;
    const { renderStartupFailure } = await import("./startupGuard");
    renderStartupFailure(new Error("boom"));
    await settle();
    expect(ingestion.reports).toEqual([]);
  });
});
