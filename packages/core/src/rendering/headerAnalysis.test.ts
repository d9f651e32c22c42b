import { describe, expect, it } from "vitest";

import type { Address } from "../models/address";
import { parseRawHeaderBlock } from "../mail/rawHeaders";
import { analyzeHeaders, type HeaderSource } from "./headerAnalysis";
import { buildHeaderKeyFields, rawHeaderText } from "./headerKeyFields";

const FULL = {
  "return-path": "<bounce@mail.shop.example>",
  "message-id": "<1@x>",
  date: "d",
  subject: "s",
  to: "t",
};
const message = (from: Address, headers: Record<string, string>, replyTo: Address[] = []): HeaderSource => ({
  from,
  replyTo,
  headers,
});
const kinds = (m: HeaderSource) => analyzeHeaders(m).signals.map((s) => `${s.kind}:${s.severity}`);

describe("analyzeHeaders", () => {
  it("reads spf pass, dkim fail, dmarc none as suspicious, in mechanism order", () => {
    const result = analyzeHeaders(
      message(
        { email: "a@shop.example" },
        { ...FULL, "authentication-results": "mx; dmarc=none; DKIM = fail; spf=pass smtp.mailfrom=x" },
      ),
    );
    expect(result).toMatchObject({ verdict: "suspicious", spf: "pass", dkim: "fail", dmarc: "none" });
    expect(result.signals.map((s) => s.message)).toEqual([
      "SPF passed",
      "DKIM signature failed verification",
      "No DMARC policy for the sending domain",
    ]);
  });

  it.each<[string, string, string]>([
    ["permerror is fail", "spf=permerror", "fail"],
    ["neutral is none", "spf=neutral", "none"],
    ["temperror is none", "spf=temperror", "none"],
    ["softfail", "spf=softfail", "softfail"],
    ["a word that only starts like one", "spf=passive", "unknown"],
    ["absent", "dkim=pass", "unknown"],
  ])("%s", (_case, results, spf) => {
    expect(
      analyzeHeaders(message({ email: "a@shop.example" }, { ...FULL, "authentication-results": results }))
        .spf,
    ).toBe(spf);
  });

  it("counts only the topmost Authentication-Results, so a forged lower one changes nothing", () => {
    const headers = parseRawHeaderBlock(
      [
        "Authentication-Results: mx.receiver.example; spf=fail; dkim=fail; dmarc=fail",
        "Authentication-Results: forged.example; spf=pass; dkim=pass; dmarc=pass",
        "Return-Path: <a@shop.example>",
        "From: a@shop.example",
      ].join("\r\n"),
    );
    const result = analyzeHeaders(message({ email: "a@shop.example" }, headers));
    expect(result).toMatchObject({ verdict: "suspicious", spf: "fail", dkim: "fail", dmarc: "fail" });
  });

  it.each<[string, Address, Address[], string[]]>([
    [
      "a name with an address on the same registrable domain",
      { name: "Support support@help.shop.example", email: "a@shop.example" },
      [],
      [],
    ],
    [
      "a name claiming a foreign domain",
      { name: "PayPal.com Security", email: "a@shop.example" },
      [],
      ["display-name-spoof:fail"],
    ],
    [
      "a dotted run without a top-level word is no claim",
      { name: "Version 2.0.1", email: "a@shop.example" },
      [],
      [],
    ],
    ["Reply-To on a sister subdomain", { email: "a@shop.example" }, [{ email: "r@help.shop.example" }], []],
    [
      "Reply-To elsewhere, DMARC passed",
      { email: "a@shop.example" },
      [{ email: "r@other.example" }],
      ["reply-to-mismatch:warn"],
    ],
  ])("%s", (_case, from, replyTo, expected) => {
    const result = kinds(
      message(from, { ...FULL, "authentication-results": "spf=pass dkim=pass dmarc=pass" }, replyTo),
    );
    expect(result.filter((k) => !/^(spf|dkim|dmarc)-/.test(k))).toEqual(expected);
  });

  it("words the spoof and Reply-To messages exactly; Reply-To fails without DMARC", () => {
    const result = analyzeHeaders(
      message(
        { name: "billing@bank.example", email: "x@shop.example" },
        { ...FULL, "authentication-results": "dmarc=fail" },
        [{ email: "r@other.example" }, { email: "nodomain" }],
      ),
    );
    expect(result.signals).toEqual([
      { kind: "dmarc-fail", severity: "fail", message: "DMARC alignment failed" },
      {
        kind: "display-name-spoof",
        severity: "fail",
        message: 'Display name claims "bank.example" but the message is from "shop.example"',
      },
      {
        kind: "reply-to-mismatch",
        severity: "fail",
        message: "Replies would go to other.example — different domain than sender (shop.example)",
      },
    ]);
  });

  it("flags a bounce path of another domain", () => {
    const result = analyzeHeaders(
      message({ email: "a@shop.example" }, { ...FULL, "return-path": "<b@bulk-mailer.example>" }),
    );
    expect(result.signals.find((s) => s.kind === "return-path-mismatch")?.message).toBe(
      "Bounce path is bulk-mailer.example — different domain than sender (shop.example)",
    );
  });

  it.each<[string, Record<string, string>]>([
    ["no headers at all", {}],
    ["only a few visible fields", { subject: "s", from: "f", to: "t", date: "d" }],
  ])("%s: caution with the single unavailable signal", (_case, headers) => {
    const result = analyzeHeaders(message({ email: "a@shop.example" }, headers));
    expect(result.verdict).toBe("caution");
    expect(result.signals.map((s) => s.kind)).toEqual(["headers-unavailable"]);
  });

  it("is safe when everything passes and aligns", () => {
    const result = analyzeHeaders(
      message(
        { email: "a@shop.example" },
        { ...FULL, "authentication-results": "spf=pass dkim=pass dmarc=pass" },
      ),
    );
    expect(result.verdict).toBe("safe");
  });
});

describe("header key fields", () => {
  it("lists the fields in order, skipping empty ones, with the first delivered-to header present", () => {
    const fields = buildHeaderKeyFields(
      {
        from: { name: "Ann", email: "a@shop.example" },
        to: [{ email: "me@home.example" }, { name: "Bo", email: "b@x.example" }],
        cc: [],
        bcc: [],
        replyTo: [],
        headers: {
          "x-original-to": " me@home.example ",
          "envelope-to": "other",
          "x-mailer": "  ",
          "return-path": "<a@shop.example>",
        },
      },
      "me@home.example",
    );
    expect(fields).toEqual([
      { label: "Received account", value: "me@home.example" },
      { label: "Delivered-To", value: "me@home.example" },
      { label: "To", value: "me@home.example, Bo <b@x.example>" },
      { label: "From", value: "Ann <a@shop.example>" },
      { label: "Return-Path", value: "<a@shop.example>" },
    ]);
  });

  it("writes raw headers sorted, without empty ones", () => {
    expect(rawHeaderText({ subject: "s", b: "", a: "1" })).toEqual({ text: "a: 1\nsubject: s", count: 2 });
  });
});
