import { describe, expect, it } from "vitest";

import { AdapterError, type AdapterErrorCategory } from "../../adapters/adapterError";
import { failureMessage, isGoneLike } from "./goneLike";

const error = (
  category: AdapterErrorCategory,
  message: string,
  provider?: string,
  httpStatus?: number,
  extra = {},
) => Object.assign(new AdapterError(category, message, { provider, httpStatus }), extra);

describe("a failure meaning the target is gone upstream", () => {
  it.each([
    { case: "gone from any provider", error: error("gone", "expunged", "imap"), gone: true },
    {
      case: "Gmail 404 on a message path",
      error: error("permanent", "GET /messages/abc failed", "gmail", 404),
      gone: true,
    },
    {
      case: "Gmail 404 entity not found",
      error: error("permanent", "Requested entity was not found.", "gmail", 404),
      gone: true,
    },
    { case: "Gmail 400 not found", error: error("permanent", "not found", "gmail", 400), gone: false },
    {
      case: "Gmail 404 without a matching text",
      error: error("permanent", "bad label", "gmail", 404),
      gone: false,
    },
    {
      case: "Exchange item not found",
      error: error("permanent", "x", "owa", 500, { responseCode: "ErrorItemNotFound" }),
      gone: true,
    },
    {
      case: "Exchange other code",
      error: error("permanent", "x", "owa", 500, { responseCode: "ErrorAccessDenied" }),
      gone: false,
    },
    { case: "JMAP notFound", error: error("permanent", "setError notFound", "jmap"), gone: true },
    { case: "JMAP itemNotFound", error: error("permanent", "itemNotFound", "jmap"), gone: true },
    { case: "JMAP forbidden", error: error("permanent", "forbidden", "jmap"), gone: false },
    { case: "IMAP permanent not found", error: error("permanent", "not found", "imap"), gone: false },
    { case: "transient Gmail 404", error: error("transient", "not found", "gmail", 404), gone: false },
    { case: "a plain Error", error: new Error("not found"), gone: false },
  ])("$case → $gone", ({ error: failure, gone }) => {
    expect(isGoneLike(failure)).toBe(gone);
  });
});

describe("the failure text a queue row keeps", () => {
  class QuietError extends Error {
    override name = "QuietError";
  }
  it.each([
    { thrown: new Error("boom"), text: "boom" },
    { thrown: new QuietError(""), text: "QuietError (no message)" },
    { thrown: "plain text", text: "plain text" },
    { thrown: undefined, text: "<non-Error thrown>" },
    { thrown: "", text: "<non-Error thrown>" },
  ])("$thrown → $text", ({ thrown, text }) => {
    expect(failureMessage(thrown)).toBe(text);
  });
});
