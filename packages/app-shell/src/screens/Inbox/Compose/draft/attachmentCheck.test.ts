import { describe, expect, it } from "vitest";

import { checkAttachment, reminderCopy } from "./attachmentCheck";

describe("checkAttachment", () => {
  it.each([
    ["de", "Siehe den Anhang bitte.", false, ["anhang"]],
    ["en-GB", "Report is at https://files.example.test/q3.pdf", false, []],
    ["en", "Grab it from example.test/report.pdf today", false, []],
    ["en", "I attached the report.pdf", false, ["attached", ".pdf"]],
    ["en", "I attached it", true, []],
    ["ja-JP", "資料を添付します", false, ["添付", "添付します"]],
    ["zh", "请看附件", false, ["附件", "请看附件"]],
    ["en", "Files are on www.example.test now", false, []],
    ["xx", "see the pdf", false, ["see the pdf"]],
  ])("%s %j (attached: %s) matches %j", (locale, plainBody, hasAttachments, matches) => {
    const result = checkAttachment({ plainBody, locale, hasAttachments });
    expect(result).toEqual({ shouldRemind: matches.length > 0, matches });
  });

  it.each([
    [[], "You mentioned attachment-related words. Did you mean to attach a file?"],
    [["anhang"], 'You mentioned "anhang". Did you mean to attach a file?'],
    [["attached", ".pdf"], "You mentioned multiple attachment-related words. Did you mean to attach a file?"],
  ])("words %j read %j", (matches, text) => {
    expect(reminderCopy(matches)).toBe(text);
  });
});
