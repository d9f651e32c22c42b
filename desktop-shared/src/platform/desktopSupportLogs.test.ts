import { strFromU8, unzipSync } from "fflate";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { submitProblemReport } from "@corvanta/core/features/problemReport/submitProblemReport";
import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import {
  registerPlatformCapabilityReport,
  type PlatformCapabilityReport,
} from "@corvanta/core/platform/capabilities";
import { createSupportLogsArchive } from "@corvanta/core/platform/supportLogs/supportLogsProvider";
import { FakeBackend } from "@corvanta/core/testing/fakeBackend";

import { HostHarness } from "../testing/hostHarness";

import { registerDesktopSupportLogsProvider } from "./desktopSupportLogs";
import { installHostTransport, invoke } from "./shell";

const NOW = new Date("2026-03-01T10:20:30.456Z");
const REPORT = { platform: "windows", shell: "desktop", capabilities: {} } as PlatformCapabilityReport;
let host: HostHarness;
let backend: FakeBackend;
let lines: string[];

const unzipText = (data: Uint8Array) =>
  Object.fromEntries(Object.entries(unzipSync(data)).map(([name, bytes]) => [name, strFromU8(bytes)]));

beforeAll(async () => {
  backend = await new FakeBackend().start();
  registerPlatformCapabilityReport(REPORT);
  registerDesktopSupportLogsProvider("windows");
});

afterAll(async () => {
  await backend.stop();
});

beforeEach(() => {
  host = new HostHarness();
  installHostTransport(host);
  backend.received.length = 0;
  backend.route = () => ({ status: 200, body: { success: true } });
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  lines = [];
  setLogSink((_level, _namespace, message) => void lines.push(message));
});

afterEach(async () => {
  vi.unstubAllEnvs();
  resetLogSink();
  await host.close();
});

describe("the desktop diagnostics archive", () => {
  it("holds the runtime log, redacted, its description and the capability report", async () => {
    // The host writes what it is given; a line that was never redacted must not leave the device.
    await invoke("debug_log", {
      level: "warn",
      message: "[sync] retry with token=abc123 for ann@example.com",
    });
    await invoke("debug_log", { level: "info", message: "[boot] 3 ready" });

    const archive = await createSupportLogsArchive(NOW);
    expect(archive.platform).toBe("windows");
    expect(archive.attachment.filename).toBe("corvanta-support-logs-windows-2026-03-01T10-20-30-456Z.zip");

    const entries = unzipText(archive.attachment.data);
    expect(Object.keys(entries).sort()).toEqual([
      "corvanta-runtime.log",
      "diagnostics.json",
      "platform-capabilities.json",
    ]);
    const log = entries["corvanta-runtime.log"] ?? "";
    expect(log).toMatch(
      /^\d+ \[js:warn\] \[sync\] retry with token=\[REDACTED\] for \[EMAIL\]\n\d+ \[js:info\] \[boot\] 3 ready\n$/,
    );
    expect(entries["diagnostics.json"]).toBe(
      `${JSON.stringify(
        {
          platform: "windows",
          generatedAt: NOW.toISOString(),
          logFile: "corvanta-runtime.log",
          logSize: log.length,
        },
        null,
        2,
      )}\n`,
    );
    expect(JSON.parse(entries["platform-capabilities.json"] ?? "")).toEqual(REPORT);
  });

  it("reaches the backend inside a problem report", async () => {
    await invoke("debug_log", { level: "error", message: "[outboxService] send failed" });
    const result = await submitProblemReport({ description: "Mail stuck in the outbox" });

    const body = JSON.parse(backend.received[0]?.text ?? "{}") as { logBase64: string; logFilename: string };
    expect(result).toEqual({ attachedLogs: true, attachmentName: body.logFilename, attachedFileCount: 0 });
    const entries = unzipText(Buffer.from(body.logBase64, "base64"));
    expect(entries["corvanta-runtime.log"]).toMatch(/\[js:error\] \[outboxService\] send failed\n$/);
    expect(JSON.parse(entries["platform-capabilities.json"] ?? "")).toMatchObject({ platform: "windows" });
  });

  it("is left out of the report when the runtime log cannot be read", async () => {
    await invoke("delete_runtime_log");

    const result = await submitProblemReport({ description: "Crash at start" });
    expect(result.attachedLogs).toBe(false);
    expect(backend.received).toHaveLength(1);
    expect(JSON.parse(backend.received[0]?.text ?? "{}")).not.toHaveProperty("logBase64");
    expect(
      lines.some((line) => line.startsWith("[supportReport] could not attach diagnostics: failed to read ")),
    ).toBe(true);
  });
});
