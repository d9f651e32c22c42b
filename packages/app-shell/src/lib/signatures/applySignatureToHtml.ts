import { ATTRIBUTION_CLASS, QUOTE_SPACER_CLASS } from "../reply/quoteOriginal";
import type { SignatureComposeContext, SignatureDefinition } from "./signatureModel";
import { managedSignatureBlock, removeManagedSignatureBlocks } from "./signatureBlock";
import { sanitizeOutgoingSignatureHtml } from "./outgoingSignatureHtml";
import { looksLikeMarkup, signatureHtmlToText } from "./signatureText";

export interface ApplySignatureInput {
  bodyHtml: string;
  signature: SignatureDefinition | null;
  context: SignatureComposeContext;
  previousSignatureId: string | null;
  userRemovedSignature: boolean;
}

export interface AppliedSignature {
  html: string;
  text: string;
  signatureId: string | null;
}

const classedParagraph = (name: string) =>
  new RegExp(String.raw`<p\b(?:"[^"]*"|'[^']*'|[^'">])*?\sclass\s*=\s*["']?[^"'>]*\b${name}\b`, "i");
const SPACER = classedParagraph(QUOTE_SPACER_CLASS);
const ATTRIBUTION = classedParagraph(ATTRIBUTION_CLASS);
// Another client's attribution: a paragraph from "On" to "wrote:" within 500 characters.
const WRITTEN_ATTRIBUTION = /<p\b[^>]*>\s*On\b(?:(?!<\/p\s*>)[\s\S]){0,500}?\bwrote:\s*<\/p\s*>/i;
const BLOCKQUOTE = /<blockquote\b/i;

const indexOf = (html: string, pattern: RegExp): number | null => {
  const match = pattern.exec(html);
  return match ? match.index : null;
};

/** Where the quote begins, else the end of the body. */
export function signatureInsertionPoint(html: string): number {
  const spacer = indexOf(html, SPACER);
  if (spacer !== null) return spacer;
  const attribution = indexOf(html, ATTRIBUTION) ?? indexOf(html, WRITTEN_ATTRIBUTION);
  const blockquote = indexOf(html, BLOCKQUOTE);
  if (attribution !== null && blockquote !== null) return Math.min(attribution, blockquote);
  return attribution ?? blockquote ?? html.length;
}

/** The signature's plain text: its own text (converted when it holds markup), else its HTML's text. */
export function signaturePlainText(signature: SignatureDefinition): string {
  if (signature.text?.trim()) {
    return looksLikeMarkup(signature.text) ? signatureHtmlToText(signature.text) : signature.text.trim();
  }
  return signatureHtmlToText(signature.html);
}

/**
 * The body with its managed signature replaced: every old block removed,
 * the new one placed above the quote (or at the end), with a typing line
 * above it when nothing precedes it. A signature the user deleted stays gone.
 */
export function applySignatureToHtml(input: ApplySignatureInput): AppliedSignature {
  const cleaned = removeManagedSignatureBlocks(input.bodyHtml);
  const signatureHtml = input.signature ? sanitizeOutgoingSignatureHtml(input.signature.html) : "";
  if (input.userRemovedSignature || !input.signature || signatureHtml.trim() === "") {
    return { html: cleaned, text: signatureHtmlToText(cleaned), signatureId: null };
  }
  const at = signatureInsertionPoint(cleaned);
  const before = cleaned.slice(0, at);
  const after = cleaned.slice(at);
  const typingLine = before.trim() === "" ? "<p><br></p>" : "";
  const html = typingLine + before + managedSignatureBlock(input.signature.id, signatureHtml) + after;
  const text = [signatureHtmlToText(before), signaturePlainText(input.signature), signatureHtmlToText(after)]
    .filter((part) => part !== "")
    .join("\n\n");
  return { html, text, signatureId: input.signature.id };
}
