import { useEffect, useState } from "react";
import { StyleSheet, Text, View } from "react-native-web";

import { useImapIdle } from "@corvanta/app-shell/hooks/useImapIdle";
import { usePersistSettings } from "@corvanta/app-shell/settings";
import { ShortcutRoot } from "@corvanta/app-shell/shortcuts";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { ThemeProvider, useTheme } from "@corvanta/ui/theme";

import { startWindowsSession } from "./bootstrap/startWindowsSession";
import { checkWindowsEnvironment } from "./lib/checkWindowsEnvironment";
import { WindowsTitleBar } from "./platform/titleBar/WindowsTitleBar";
import { UnsupportedEnvironment } from "./UnsupportedEnvironment";

/** The root component: refuses to run outside the desktop shell. */
export function App() {
  const [environment] = useState(checkWindowsEnvironment);
  if (!environment.ok) return <UnsupportedEnvironment reason={environment.reason ?? ""} />;
  return <DesktopRoot />;
}

/** The settings, the theme and the keyboard for everything the desktop shows. */
function DesktopRoot() {
  usePersistSettings();
  // Until the desktop shell hosts it: start-up runs once and its accounts go into the store.
  useEffect(() => void startWindowsSession(), []);
  useImapIdle();
  const mode = useInboxStore((state) => state.themeMode);
  const variant = useInboxStore((state) => state.themeVariant);
  // The title bar stands in here until the desktop shell hosts it as its chrome.
  return (
    <ThemeProvider mode={mode} variant={variant}>
      <ShortcutRoot />
      <Loading />
      <WindowsTitleBar />
    </ThemeProvider>
  );
}

/** The application while start-up runs and no account is loaded yet. */
function Loading() {
  const theme = useTheme();
  return (
    <View style={styles.screen}>
      <Text style={{ ...styles.label, color: theme.colors.text3 }}>Loading…</Text>
    </View>
  );
}

const styles = StyleSheet.create({
  screen: { flex: 1, alignItems: "center", justifyContent: "center" },
  label: { fontSize: 14 },
});
