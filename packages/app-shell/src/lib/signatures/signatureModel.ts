import type { SignatureConfig } from "@corvanta/core/models/storedAccount";

/** An inline image of a signature, referenced from its HTML by `cid:` + content id. */
export interface SignatureAsset {
  id?: string;
  contentId: string;
  filename: string;
  contentType: string;
  size?: number;
  dataBase64: string;
}

export interface SignatureDefinition {
  id: string;
  name: string;
  html: string;
  text?: string;
  assets?: SignatureAsset[];
}

/** A signature id, "none", or null (which compose reads as "none"). */
export type SignatureDefaultValue = string | null;

export interface SignatureDefaults {
  newMessage?: SignatureDefaultValue;
  replyForward?: SignatureDefaultValue;
  identities?: Record<string, { newMessage?: SignatureDefaultValue; replyForward?: SignatureDefaultValue }>;
}

export type SignatureComposeContext = "newMessage" | "replyForward";

export interface SignatureSettings {
  signatures: SignatureDefinition[];
  defaults?: SignatureDefaults;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function asSignature(value: unknown): SignatureDefinition | null {
  if (!isRecord(value) || typeof value.id !== "string" || typeof value.html !== "string") return null;
  const signature: SignatureDefinition = {
    id: value.id,
    name: typeof value.name === "string" ? value.name : "",
    html: value.html,
  };
  if (typeof value.text === "string") signature.text = value.text;
  if (Array.isArray(value.assets)) {
    signature.assets = value.assets.filter(
      (asset): asset is SignatureAsset =>
        isRecord(asset) && typeof asset.contentId === "string" && typeof asset.dataBase64 === "string",
    );
  }
  return signature;
}

/** The stored config read defensively: it travels between devices, so malformed entries are skipped. */
export function readSignatureSettings(config: SignatureConfig | null | undefined): SignatureSettings | null {
  if (!config || !Array.isArray(config.signatures)) return null;
  const signatures = config.signatures.map(asSignature).filter((s): s is SignatureDefinition => s !== null);
  return isRecord(config.defaults)
    ? { signatures, defaults: config.defaults as SignatureDefaults }
    : { signatures };
}
