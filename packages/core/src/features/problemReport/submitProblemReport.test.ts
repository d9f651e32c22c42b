import { strFromU8, unzipSync } from "fflate";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { recordOutcome, resetAllBreakers, checkBreaker } from "../../platform/backend/breaker";
import { setClientAppVersion, setClientBuildNumber } from "../../platform/backend/clientIdentity";
import { registerPlatformCapabilityReport, type PlatformCapabilityReport } from "../../platform/capabilities";
import { createSupportLogArchiveAttachment } from "../../platform/supportLogs/supportLogArchive";
import { registerSupportLogsProvider } from "../../platform/supportLogs/supportLogsProvider";
import { FakeBackend, type ReceivedRequest } from "../../testing/fakeBackend";

import { SubmitProblemReportError } from "./problemReportTypes";
import { submitProblemReport } from "./submitProblemReport";

const PATH = "/api/support/report";
let backend: FakeBackend;
let logText: string | Error;
let lines: string[];

beforeAll(async () => {
  backend = await new FakeBackend().start();
  // Reports go out before the device id is known, so none is registered here.
  registerSupportLogsProvider({
    createArchive: async (now = new Date()) => {
      if (logText instanceof Error) throw logText;
      const files = [{ name: "corvanta-runtime.log", text: logText }];
      return {
        platform: "windows",
        attachment: createSupportLogArchiveAttachment({ platform: "windows", now, files }),
      };
    },
  });
});

afterAll(async () => {
  await backend.stop();
});

beforeEach(() => {
  backend.received.length = 0;
  backend.route = () => ({ status: 200, body: { success: true } });
  logText = "1700000000000 [js:info] started\n";
  lines = [];
  setLogSink((_level, _namespace, message) => void lines.push(message));
  resetAllBreakers();
  setClientAppVersion("1.3.6");
  setClientBuildNumber("1.3.6");
  // The build's backend is the fake one: the report takes the real client's default road.
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  return () => {
    resetLogSink();
    vi.unstubAllEnvs();
  };
});

const send = submitProblemReport;

const bodyOf = (request: ReceivedRequest | undefined) =>
  JSON.parse(request?.text ?? "null") as Record<string, unknown>;

describe("a problem report", () => {
  it("carries the description, the logs zip and the picked files", async () => {
    const result = await send({
      description: "  Sync stops after waking up \n",
      replyToEmail: " ann@example.com ",
      category: "sync",
      attachments: [{ filename: "shot.png", contentType: "image/png", size: 3, base64: "AQID" }],
      sessionToken: "session-1",
    });

    const [request] = backend.requestsTo(PATH);
    expect(request?.method).toBe("POST");
    expect(request?.headers.authorization).toBe("Bearer session-1");
    const body = bodyOf(request);
    expect(result).toEqual({
      attachedLogs: true,
      attachmentName: body.logFilename,
      attachedFileCount: 1,
    });
    expect(body).toMatchObject({
      description: "Sync stops after waking up",
      replyTo: "ann@example.com",
      category: "sync",
      platform: "windows",
      appVersion: "1.3.6",
      buildNumber: "1.3.6",
      logFilename: expect.stringMatching(/^corvanta-support-logs-windows-\d{4}-\d\d-\d\dT[\d-]+Z\.zip$/),
      attachments: [{ filename: "shot.png", contentType: "image/png", base64: "AQID" }],
    });
    const zip = unzipSync(Buffer.from(String(body.logBase64), "base64"));
    expect(strFromU8(zip["corvanta-runtime.log"] ?? new Uint8Array())).toBe(logText);
  });

  it("leaves optional members out instead of sending null, and goes anonymously without a token", async () => {
    const result = await send({
      description: "x",
      replyToEmail: "   ",
      includeLogs: false,
      sessionToken: null,
    });
    const [request] = backend.requestsTo(PATH);
    expect(request?.headers).not.toHaveProperty("authorization");
    expect(Object.keys(bodyOf(request)).sort()).toEqual([
      "appVersion",
      "buildNumber",
      "description",
      "platform",
    ]);
    expect(result).toEqual({ attachedLogs: false, attachmentName: null, attachedFileCount: 0 });
  });

  it("is not sent when the description is only spaces", async () => {
    const failure = send({ description: " \n\t " });
    await expect(failure).rejects.toBeInstanceOf(SubmitProblemReportError);
    await expect(failure).rejects.toMatchObject({
      code: "empty_description",
      status: 0,
      message: "Please describe the problem before sending.",
    });
    expect(backend.received).toHaveLength(0);
  });

  it("is still sent, without logs, when the log cannot be read", async () => {
    logText = new Error("failed to read corvanta-runtime.log: No such file");
    const result = await send({ description: "crash on start" });
    expect(result.attachedLogs).toBe(false);
    expect(bodyOf(backend.requestsTo(PATH)[0])).not.toHaveProperty("logBase64");
    expect(lines).toContain(
      "[supportReport] could not attach diagnostics: failed to read corvanta-runtime.log: No such file",
    );
  });

  it("is sent while the breaker of its endpoint is open", async () => {
    for (let i = 0; i < 10; i++) recordOutcome(`POST:${PATH}`, "server-error");
    expect(checkBreaker(`POST:${PATH}`).allowed).toBe(false);
    await send({ description: "still there?" });
    expect(backend.requestsTo(PATH)).toHaveLength(1);
    // Its success closes the endpoint again.
    expect(checkBreaker(`POST:${PATH}`).allowed).toBe(true);
  });

  it("takes the platform of the registered capability report first", async () => {
    registerPlatformCapabilityReport({
      platform: "linux",
      shell: "desktop",
      capabilities: {},
    } as PlatformCapabilityReport);
    await send({ description: "x" });
    expect(bodyOf(backend.requestsTo(PATH)[0]).platform).toBe("linux");
  });

  it.each([
    [
      "the backend's error text",
      { status: 413, body: { error: "Report too large" } },
      413,
      "Report too large",
    ],
    [
      "the standard text without one",
      { status: 500, body: "oops" },
      500,
      "Could not send your report. Please try again.",
    ],
    [
      "an answer that says it failed",
      { status: 200, body: { success: false, error: "Rejected" } },
      200,
      "Rejected",
    ],
  ])("fails as request_failed with %s", async (_label, answer, status, message) => {
    backend.route = () => answer;
    await expect(send({ description: "x" })).rejects.toMatchObject({
      code: "request_failed",
      status,
      message,
    });
  });

  it("fails with the transport's text and status 0 when the backend cannot be reached", async () => {
    backend.route = () => ({ drop: true });
    const failure = await send({ description: "x" }).catch((error: unknown) => error);
    expect(failure).toMatchObject({ code: "request_failed", status: 0 });
    expect((failure as Error).message).not.toBe("");
  });
});
