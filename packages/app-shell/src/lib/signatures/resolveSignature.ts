import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { SignatureConfig } from "@corvanta/core/models/storedAccount";

import { escapeHtmlText } from "../reply/mailText";
import {
  readSignatureSettings,
  type SignatureComposeContext,
  type SignatureDefaultValue,
  type SignatureDefinition,
  type SignatureSettings,
} from "./signatureModel";

export type SignatureAccount = Pick<StoredAccount, "id" | "identities" | "signature" | "signatureConfig">;

type Choice = { present: false } | { present: true; value: SignatureDefaultValue };

const choice = (holder: object | undefined, key: SignatureComposeContext): Choice =>
  holder && key in holder
    ? { present: true, value: (holder as Record<string, SignatureDefaultValue>)[key] ?? null }
    : { present: false };

/** The identity's own choice for the context when it has one, else the account-wide one. */
function defaultChoice(
  settings: SignatureSettings | null,
  identityId: string | null,
  context: SignatureComposeContext,
): { identity: Choice; account: Choice } {
  const defaults = settings?.defaults;
  const identity = identityId
    ? choice(defaults?.identities?.[identityId], context)
    : { present: false as const };
  return { identity, account: choice(defaults, context) };
}

const saysNone = (entry: Choice) => entry.present && (entry.value === null || entry.value === "none");

/** The configured signature for an identity and context: "none" or null gives none, no choice the first. */
export function resolveSignatureForCompose(input: {
  config: SignatureConfig | null | undefined;
  identityId: string | null;
  context: SignatureComposeContext;
}): SignatureDefinition | null {
  const settings = readSignatureSettings(input.config);
  if (!settings || settings.signatures.length === 0) return null;
  const { identity, account } = defaultChoice(settings, input.identityId, input.context);
  const chosen = identity.present ? identity : account;
  if (!chosen.present) return settings.signatures[0] ?? null;
  if (chosen.value === null || chosen.value === "none") return null;
  return settings.signatures.find((signature) => signature.id === chosen.value) ?? null;
}

function legacySignature(account: SignatureAccount, identityId: string | null): SignatureDefinition | null {
  const blank = (text: string | undefined): text is undefined => !text || text.trim() === "";
  const identities = account.identities ?? [];
  const text = [
    identities.find((identity) => identity.id === identityId)?.signature,
    identities.find((identity) => identity.isPrimary)?.signature,
    identities.find((identity) => !blank(identity.signature))?.signature,
    account.signature,
  ].find((candidate) => !blank(candidate));
  if (!text) return null;
  const trimmed = text.trim();
  return {
    id: `legacy-${account.id}-${identityId ?? "account"}`,
    name: "Legacy signature",
    html: `<p>--&nbsp;</p><p>${escapeHtmlText(trimmed).replace(/\r\n?|\n/g, "<br>")}</p>`,
    text: `-- \n${trimmed}`,
  };
}

/**
 * The signature compose inserts for an account and identity: the configured
 * one, else (unless "none" was chosen) the older plain-text signature.
 */
export function resolveAccountSignature(input: {
  accounts: readonly SignatureAccount[];
  fallbackAccount: SignatureAccount | null;
  accountId: string | null;
  identityId: string | null;
  context: SignatureComposeContext;
}): SignatureDefinition | null {
  const account = input.accounts.find((entry) => entry.id === input.accountId) ?? input.fallbackAccount;
  if (!account) return null;
  const configured = resolveSignatureForCompose({
    config: account.signatureConfig,
    identityId: input.identityId,
    context: input.context,
  });
  if (configured) return configured;
  const { identity, account: accountWide } = defaultChoice(
    readSignatureSettings(account.signatureConfig),
    input.identityId,
    input.context,
  );
  if (saysNone(identity) || saysNone(accountWide)) return null;
  return legacySignature(account, input.identityId);
}
