import { useState } from "react";
import { StyleSheet, Text, View } from "react-native-web";

import { checkWindowsEnvironment } from "./lib/checkWindowsEnvironment";
import { WindowsTitleBar } from "./platform/titleBar/WindowsTitleBar";
import { UnsupportedEnvironment } from "./UnsupportedEnvironment";

/** The root component: refuses to run outside the desktop shell. */
export function App() {
  const [environment] = useState(checkWindowsEnvironment);
  if (!environment.ok) return <UnsupportedEnvironment reason={environment.reason ?? ""} />;
  // The title bar stands in here until the desktop shell hosts it as its chrome.
  return (
    <>
      <Loading />
      <WindowsTitleBar />
    </>
  );
}

/** The application while start-up runs and no account is loaded yet. */
function Loading() {
  return (
    <View style={styles.screen}>
      <Text style={styles.label}>Loading…</Text>
    </View>
  );
}

const styles = StyleSheet.create({
  screen: { flex: 1, alignItems: "center", justifyContent: "center" },
  label: { fontSize: 14, color: "#6b7280" },
});
