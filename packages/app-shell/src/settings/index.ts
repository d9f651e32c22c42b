export * from "./settingsAccess";
export * from "./snapshot";
export { normalizeThemeVariantForMode, parseHiddenCalendarIds } from "./hydrateSettings";
export { registerSettingsVaultBridge, type SettingsVaultBridge } from "./settingsVaultBridge";
export { usePersistSettings } from "./usePersistSettings";
