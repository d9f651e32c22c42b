/** What the backend may say about one platform's versions; only texts are kept. */
export interface VersionPolicyEntry {
  minSupportedVersion?: string;
  latestVersion?: string;
  updateUrl?: string;
}

/** The backend's public switches for this client. */
export interface GlobalConfig {
  icloudEnabled: boolean;
  imapEnabled: boolean;
  jmapEnabled: boolean;
  tutaEnabled: boolean;
  googleEnabled: boolean;
  microsoftEnabled: boolean;
  fastmailEnabled: boolean;
  protonEnabled: boolean;
  googleNewAccountsSuspended: boolean;
  versionPolicy: Readonly<Record<string, VersionPolicyEntry>>;
}

export type GlobalConfigSwitch = Exclude<keyof GlobalConfig, "versionPolicy">;

/** What applies while nothing is loaded: every provider but Tuta, no Google pause, no policy. */
export const DEFAULT_GLOBAL_CONFIG: GlobalConfig = {
  icloudEnabled: true,
  imapEnabled: true,
  jmapEnabled: true,
  tutaEnabled: false,
  googleEnabled: true,
  microsoftEnabled: true,
  fastmailEnabled: true,
  protonEnabled: true,
  googleNewAccountsSuspended: false,
  versionPolicy: {},
};

const SWITCHES = Object.keys(DEFAULT_GLOBAL_CONFIG).filter(
  (name): name is GlobalConfigSwitch => name !== "versionPolicy",
);
const POLICY_FIELDS = ["minSupportedVersion", "latestVersion", "updateUrl"] as const;

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function parseVersionPolicy(value: unknown): Record<string, VersionPolicyEntry> {
  if (!isPlainObject(value)) return {};
  const policy: Record<string, VersionPolicyEntry> = {};
  for (const [platform, entry] of Object.entries(value)) {
    if (!isPlainObject(entry)) continue;
    const kept: VersionPolicyEntry = {};
    for (const field of POLICY_FIELDS) {
      const text = entry[field];
      if (typeof text === "string") kept[field] = text;
    }
    policy[platform] = kept;
  }
  return policy;
}

/** Reads "/api/config/public": a switch counts only when it is a boolean, else its default holds. */
export function parseGlobalConfig(body: unknown): GlobalConfig {
  const fields = isPlainObject(body) ? body : {};
  const config: GlobalConfig = {
    ...DEFAULT_GLOBAL_CONFIG,
    versionPolicy: parseVersionPolicy(fields.versionPolicy),
  };
  for (const name of SWITCHES) {
    const value = fields[name];
    if (typeof value === "boolean") config[name] = value;
  }
  return config;
}
