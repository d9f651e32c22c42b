import { describe, expect, it } from "vitest";

import { SubmitProblemReportError } from "@corvanta/core/features/problemReport/problemReportTypes";

import { isReplyToValid, messageForReportError } from "./reportProblemRules";

describe("isReplyToValid", () => {
  it.each([
    ["", true],
    ["   ", true],
    ["ann@example.com", true],
    [" ann@mail.example.org ", true],
    ["a@b", false],
    ["ann@example.", false],
    ["ann@.com", false],
    ["@example.com", false],
    ["ann@", false],
    ["ann@@example.com", false],
    ["ann@ex@ample.com", false],
    ["ann smith@example.com", false],
    ["ann", false],
  ])("%j is %s", (value, valid) => {
    expect(isReplyToValid(value)).toBe(valid);
  });
});

describe("messageForReportError", () => {
  it.each([
    [new SubmitProblemReportError("empty_description", "x"), "Please describe the problem before sending."],
    [new SubmitProblemReportError("not_signed_in", "x"), "You need to be signed in to send a report."],
    [
      new SubmitProblemReportError("archive_failed", "x"),
      "Could not attach diagnostics, but you can still send the report.",
    ],
    [
      new SubmitProblemReportError("request_failed", "x", 429),
      "You’ve sent several reports recently. Please try again later.",
    ],
    [
      new SubmitProblemReportError("request_failed", "x", 413),
      "The diagnostic bundle was too large. Try sending without logs.",
    ],
    [
      new SubmitProblemReportError("request_failed", "x", 0),
      "Could not send your report. Please check your connection and try again.",
    ],
    [
      new SubmitProblemReportError("request_failed", "x", 500),
      "Could not send your report. Please check your connection and try again.",
    ],
    [new Error("boom"), "Could not send your report. Please try again."],
    ["boom", "Could not send your report. Please try again."],
  ])("%s", (error, message) => {
    expect(messageForReportError(error)).toBe(message);
  });
});
