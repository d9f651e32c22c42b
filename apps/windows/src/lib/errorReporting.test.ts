// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { startFakeIngestion, type FakeIngestion } from "../testing/fakeIngestion";

let ingestion: FakeIngestion;

beforeEach(async () => {
  ingestion = await startFakeIngestion();
  vi.stubEnv("VITE_CORVANTA_ERROR_REPORTING_DSN", ingestion.dsn);
  vi.resetModules();
  localStorage.clear();
  // Page globals outlive the module graph that the test resets.
  delete (globalThis as { __corvantaSentryArmed?: boolean }).__corvantaSentryArmed;
});

afterEach(async () => {
  vi.unstubAllEnvs();
  await ingestion.close();
});

/** The page as start-up leaves it: consent registered, then reporting armed from it. */
async function startPage() {
  const { registerBrowserTelemetryConsentProvider } =
    await import("@corvanta/web/platform/browserTelemetryConsent");
  registerBrowserTelemetryConsentProvider();
  const reporting = await import("./errorReporting");
  const consent = await import("@corvanta/core/observability/telemetryConsent");
  const { pageGlobals } = await import("./pageGlobals");
  reporting.armSentryFromConsent();
  return { ...reporting, ...consent, armed: () => pageGlobals.__corvantaSentryArmed === true };
}

const settle = () => new Promise((done) => setTimeout(done, 150));

describe("error reporting", () => {
  it.each([
    ["consent was never given", null],
    ["consent is false", "false"],
    ["consent is stored in another case", "TRUE"],
  ])("sends nothing when %s", async (_case, stored) => {
    if (stored !== null) localStorage.setItem("corvanta.telemetry.allow", stored);
    const page = await startPage();
    expect(page.initSentry()).toBe(false);
    await page.captureException(new Error("not for the network"));
    await settle();
    expect(page.armed()).toBe(false);
    expect(ingestion.reports).toEqual([]);
  });

  it("sends nothing from a build without a reporting key, even with consent", async () => {
    vi.stubEnv("VITE_CORVANTA_ERROR_REPORTING_DSN", "");
    localStorage.setItem("corvanta.telemetry.allow", "true");
    const page = await startPage();
    await page.captureException(new Error("x"));
    await settle();
    expect(page.armed()).toBe(false);
    expect(ingestion.reports).toEqual([]);
  });

  it("with consent, sends a report that carries no secret, address or query", async () => {
    localStorage.setItem("corvanta.telemetry.allow", "true");
    window.history.replaceState(null, "", "/inbox?account=ann@example.com&token=t1#x");
    const page = await startPage();
    expect(page.armed()).toBe(true);
    await page.captureException(new Error("sync failed for ann@example.com with refresh_token=rt-1"), {
      request: '{"Authorization":"Bearer abc.def"}',
    });
    const [report] = await ingestion.received(1);
    expect(report?.url).toBe("/api/17/envelope/?sentry_key=public-key&sentry_version=7");
    expect(report?.event).toMatchObject({
      level: "error",
      exception: {
        values: [{ type: "Error", value: "sync failed for [EMAIL] with refresh_token=[REDACTED]" }],
      },
      extra: { request: '{"Authorization":"Bearer [REDACTED]"}' },
      request: { url: "http://localhost:3000/inbox" },
      environment: expect.stringMatching(/^(production|development)$/),
    });
    expect(report?.body).not.toMatch(/ann@|rt-1|abc\.def|t1/);
  });

  it("drops errors of a database that is shutting down", async () => {
    localStorage.setItem("corvanta.telemetry.allow", "true");
    const page = await startPage();
    await page.captureException(new Error("database is shutting down; query rejected"));
    await page.captureException(new Error("real failure"));
    const reports = await ingestion.received(1);
    await settle();
    expect(
      reports.map((r) => (r.event.exception as { values: Array<{ value: string }> }).values[0]?.value),
    ).toEqual(["real failure"]);
  });

  it("follows consent: arms when it is given and disarms when it is withdrawn", async () => {
    const page = await startPage();
    expect(page.armed()).toBe(false);
    page.setTelemetryConsentValue(true);
    expect(page.armed()).toBe(true);
    await page.captureException(new Error("first"));
    await ingestion.received(1);
    page.setTelemetryConsentValue(false);
    expect(page.armed()).toBe(false);
    await page.captureException(new Error("after withdrawal"));
    await settle();
    expect(ingestion.reports).toHaveLength(1);
  });
});
