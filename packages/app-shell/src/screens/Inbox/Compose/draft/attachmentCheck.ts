export interface AttachmentCheckResult {
  shouldRemind: boolean;
  /** The keywords found, in list order. */
  matches: string[];
}

const KEYWORDS: Readonly<Record<string, readonly string[]>> = {
  en: [
    "attached",
    "attachment",
    "attaching",
    "enclosed",
    "enclose",
    "see the pdf",
    "see the doc",
    "see the spreadsheet",
    "the file",
    "screenshot",
    ".pdf",
    ".docx",
    ".doc",
    ".xlsx",
    ".xls",
    ".pptx",
    ".ppt",
    ".zip",
    ".png",
    ".jpg",
    ".jpeg",
  ],
  fr: [
    "joint",
    "jointe",
    "ci-joint",
    "ci-jointe",
    "piece jointe",
    "piece-jointe",
    "en piece jointe",
    "en piece",
  ],
  de: ["anhang", "anbei", "beigefugt", "anhangend", "siehe anhang"],
  es: ["adjunto", "adjunta", "archivo adjunto", "ver el archivo", "anexo"],
  pt: ["anexo", "anexa", "em anexo", "arquivo anexo", "segue anexo"],
  zh: ["附件", "附上", "如附件", "请看附件"],
  ja: ["添付", "ファイル添付", "添付ファイル", "添付します"],
};

// Links and host names ("files.example.test", "example.test/q3.pdf") mention no attachment. A
// name with one dot and no path ("report.pdf") is a file name, so it is left to match.
const URL_LIKE = /\bhttps?:\/\/\S+|\b(?:[a-z0-9-]+\.){2,}[a-z]{2,}(?:\/\S*)?|\b[a-z0-9-]+\.[a-z]{2,}\/\S*/gi;
const CJK = /[\u3040-\u30ff\u3400-\u9fff]/;

/** Whether the body mentions an attachment the draft does not have. */
export function checkAttachment(input: {
  plainBody: string;
  locale: string;
  hasAttachments: boolean;
}): AttachmentCheckResult {
  if (input.hasAttachments || !input.plainBody.trim()) return { shouldRemind: false, matches: [] };
  const language = input.locale.toLowerCase().split(/[-_]/)[0] ?? "en";
  const keywords = KEYWORDS[language] ?? KEYWORDS.en ?? [];
  const masked = input.plainBody.replace(URL_LIKE, (span) => " ".repeat(span.length));
  const lower = masked.toLowerCase();
  const matches = keywords.filter((word) => (CJK.test(word) ? masked.includes(word) : lower.includes(word)));
  return { shouldRemind: matches.length > 0, matches };
}

export function reminderCopy(matches: readonly string[]): string {
  const ask = "Did you mean to attach a file?";
  if (matches.length === 1) return `You mentioned "${matches[0] as string}". ${ask}`;
  if (matches.length > 1) return `You mentioned multiple attachment-related words. ${ask}`;
  return `You mentioned attachment-related words. ${ask}`;
}
